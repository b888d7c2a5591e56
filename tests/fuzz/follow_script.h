// The script language of the follower's fuzz target: each input is read as
// a list of operations on a log file (what a logger, a rotator or an
// operator does to it), so that a failing input reads as the steps that led
// to it and can be turned into a test case by hand.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

struct Operation {
  enum class Kind {
    AppendLine,      // a whole line with its line end
    AppendPiece,     // the start of a frame line, its rest still to come
    AppendLineEnd,   // a line end alone
    AppendNoise,     // bytes from the input as they stand
    Truncate,        // cut to a length
    RewriteInPlace,  // new content written over the old from offset 0
    CopyTruncate,    // a rotator copies and empties; the logger writes on
    Rename,          // a new file renamed over the log
    Remove,          // the log is deleted
    BringBack,       // a log is created again under the name
    TimePasses,      // the follower's clock moves on
  };
  Kind kind = Kind::TimePasses;
  std::string text;          // what is written
  std::uint64_t length = 0;  // Truncate: the new length
  bool keepsSize = false;    // RewriteInPlace: the old length is kept (padded or cut)
  bool appends = false;      // CopyTruncate: the logger writes with O_APPEND
  std::chrono::milliseconds wait{0};
};

inline std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string Describe(const Operation& op) {
  const std::string text = "\"" + Printable(op.text) + "\"";
  switch (op.kind) {
    case Operation::Kind::AppendLine:
      return "append line " + text;
    case Operation::Kind::AppendPiece:
      return "append piece " + text;
    case Operation::Kind::AppendLineEnd:
      return "append line end " + text;
    case Operation::Kind::AppendNoise:
      return "append bytes " + text;
    case Operation::Kind::Truncate:
      return "truncate to " + std::to_string(op.length);
    case Operation::Kind::RewriteInPlace:
      return std::string("rewrite in place") + (op.keepsSize ? " at the same size " : " ") + text;
    case Operation::Kind::CopyTruncate:
      return std::string("copytruncate, then the logger writes ") +
             (op.appends ? "with O_APPEND " : "at its old offset ") + text;
    case Operation::Kind::Rename:
      return "rename a new file over the log " + text;
    case Operation::Kind::Remove:
      return "remove the log";
    case Operation::Kind::BringBack:
      return "create the log again " + text;
    case Operation::Kind::TimePasses:
      return "wait " + std::to_string(op.wait.count()) + " ms";
  }
  return "?";
}

// Reads operations from the fuzzer's bytes and remembers them, so that a
// broken invariant can be reported with the steps that led to it.
class FollowScript {
 public:
  FollowScript(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    flags_ = Byte();
  }

  bool SmallCap() const { return (flags_ & 1) != 0; }

  bool Next(Operation& op) {
    if (pos_ >= size_ || steps_.size() >= 64) return false;
    op = Operation{};
    switch (Byte() % 11) {
      case 0:
        op.kind = Operation::Kind::AppendLine;
        op.text = Line(Byte());
        break;
      case 1: {
        op.kind = Operation::Kind::AppendPiece;
        const std::string line = FrameLine(Byte());
        op.text = line.substr(0, Byte() % line.size());
        break;
      }
      case 2: {
        static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r"};
        op.kind = Operation::Kind::AppendLineEnd;
        op.text = kEnds[Byte() % 3];
        break;
      }
      case 3: {
        op.kind = Operation::Kind::AppendNoise;
        const std::size_t n = Byte() % 24;
        for (std::size_t i = 0; i < n && pos_ < size_; ++i) op.text += static_cast<char>(Byte());
        break;
      }
      case 4:
        op.kind = Operation::Kind::Truncate;
        op.length = Byte();  // a share of the size, in 255ths, made a length when applied
        break;
      case 5:
        op.kind = Operation::Kind::RewriteInPlace;
        op.keepsSize = (Byte() & 1) != 0;
        op.text = Lines(Byte());
        break;
      case 6:
        op.kind = Operation::Kind::CopyTruncate;
        op.appends = (Byte() & 1) != 0;
        op.text = Line(Byte());
        break;
      case 7:
        op.kind = Operation::Kind::Rename;
        op.text = Lines(Byte());
        break;
      case 8:
        op.kind = Operation::Kind::Remove;
        break;
      case 9:
        op.kind = Operation::Kind::BringBack;
        op.text = Lines(Byte());
        break;
      default:
        op.kind = Operation::Kind::TimePasses;
        op.wait = std::chrono::milliseconds(250 * (1 + Byte() % 12));
        break;
    }
    steps_.push_back(op);
    return true;
  }

  // A broken invariant: the script as it ran, then the reason.
  [[noreturn]] void Fail(const std::string& why) const {
    std::fprintf(stderr, "Follow script (%s cap):\n", SmallCap() ? "3-frame" : "no");
    for (std::size_t i = 0; i < steps_.size(); ++i)
      std::fprintf(stderr, "  %2zu. %s\n", i + 1, Describe(steps_[i]).c_str());
    std::fprintf(stderr, "then the 2 s wait ran out and the follower looked again.\n");
    std::fprintf(stderr, "Broken: %s\n", why.c_str());
    std::abort();
  }

 private:
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  // A frame line as a ground station logs it: sometimes a time in front,
  // the marker and 50 hex digits chosen by `seed`.
  static std::string FrameLine(std::uint8_t seed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = (seed & 0x80) != 0 ? "10:14:0" + std::to_string(seed % 10) + " " : "";
    line += "kestrovan.org ";
    std::uint32_t state = seed * 2654435761u + 1;
    for (int i = 0; i < 50; ++i) {
      state = state * 1103515245u + 12345u;
      line += kHex[(state >> 16) & 0xF];
    }
    return line;
  }

  // A whole line: mostly frame lines, now and then a comment, ends varied.
  static std::string Line(std::uint8_t seed) {
    const std::string end = seed % 7 == 3 ? "\n" : "\r\n";
    if (seed % 5 == 4) return "# pass " + std::to_string(seed) + end;
    return FrameLine(seed) + end;
  }

  std::string Lines(std::uint8_t count) {
    std::string text;
    for (int i = 0; i < count % 5; ++i) text += Line(Byte());
    return text;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::uint8_t flags_ = 0;
  std::vector<Operation> steps_;
};

// A folder of its own for each input, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "follow-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The log file the script works on, as the programs that write logs do.
class LogFile {
 public:
  explicit LogFile(std::string path) : path_(std::move(path)) { WriteNew(path_, ""); }

  void Apply(const Operation& op) {
    using Kind = Operation::Kind;
    switch (op.kind) {
      case Kind::AppendLine:
      case Kind::AppendPiece:
      case Kind::AppendLineEnd:
      case Kind::AppendNoise:
        Append(op.text);
        break;
      case Kind::Truncate:
        if (Exists()) {
          if (truncate(path_.c_str(), static_cast<off_t>(Size() * op.length / 255)) != 0)
            std::abort();
        }
        break;
      case Kind::RewriteInPlace:
        RewriteInPlace(op);
        break;
      case Kind::CopyTruncate:
        CopyTruncate(op);
        break;
      case Kind::Rename: {
        const std::string fresh = path_ + ".new";
        WriteNew(fresh, op.text);
        if (std::rename(fresh.c_str(), path_.c_str()) != 0) std::abort();
        break;
      }
      case Kind::Remove:
        unlink(path_.c_str());
        break;
      case Kind::BringBack:
        if (!Exists()) WriteNew(path_, op.text);
        break;
      case Kind::TimePasses:
        break;
    }
  }

 private:
  bool Exists() const {
    struct stat info {};
    return stat(path_.c_str(), &info) == 0;
  }
  std::uint64_t Size() const {
    struct stat info {};
    return stat(path_.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }

  static void WriteAt(int fd, std::string_view text, off_t offset) {
    if (!text.empty() &&
        pwrite(fd, text.data(), text.size(), offset) != static_cast<ssize_t>(text.size()))
      std::abort();
  }

  static void WriteNew(const std::string& path, std::string_view text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    WriteAt(fd, text, 0);
    close(fd);
  }

  void Append(std::string_view text) {
    if (!Exists()) return;  // a logger writes into the file it has; none here
    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) std::abort();
    if (!text.empty() && write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      std::abort();
    close(fd);
  }

  void RewriteInPlace(const Operation& op) {
    if (!Exists()) return;
    const std::uint64_t oldSize = Size();
    std::string text = op.text;
    if (op.keepsSize) text.resize(oldSize, '\n');
    const int fd = open(path_.c_str(), O_WRONLY);
    if (fd < 0) std::abort();
    WriteAt(fd, text, 0);
    // Shorter content leaves the old tail only when the size is kept on
    // purpose; `cp` over a file truncates.
    if (text.size() < oldSize && ftruncate(fd, static_cast<off_t>(text.size())) != 0) std::abort();
    close(fd);
  }

  void CopyTruncate(const Operation& op) {
    if (!Exists()) return;
    const std::uint64_t oldSize = Size();
    const int fd = open(path_.c_str(), O_WRONLY);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0) std::abort();
    // A logger without O_APPEND keeps writing at its own offset, leaving a
    // hole of NUL bytes in front of its next line.
    WriteAt(fd, op.text, op.appends ? 0 : static_cast<off_t>(oldSize));
    close(fd);
  }

  std::string path_;
};

}  // namespace fuzzing
