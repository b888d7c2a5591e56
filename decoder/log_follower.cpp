#include "decoder/log_follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>

#include "decoder/fd_input.h"

namespace kestrovan {

namespace {

// How much of the log's start, and of the bytes before the read offset, a
// look compares with what was read.
constexpr std::uint64_t kFingerprintBytes = 4096;

struct FileLook {
  FileIdentity identity;
  std::uint64_t size = 0;
};

std::optional<FileLook> Look(const BytePath& path) {
  struct stat info {};
  if (stat(path.CStr(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileLook{
      {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
      static_cast<std::uint64_t>(info.st_size)};
}

// The log, open for one look; closed when the look ends.
class OpenLog {
 public:
  explicit OpenLog(const BytePath& path)
      : fd_(::open(path.CStr(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)),
        error_(fd_ < 0 ? errno : 0) {}
  ~OpenLog() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;
  int Fd() const { return fd_; }
  int Error() const { return error_; }

 private:
  int fd_;
  int error_;
};

// Reads `size` bytes at `offset`, fewer at the file's end; false on a failure.
bool ReadAt(int fd, std::uint64_t offset, std::uint64_t size, std::string& into) {
  into.assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  into.resize(got);
  return true;
}

LogFollower::PollResult EventOnly(LogFollower::Event what) {
  LogFollower::PollResult result;
  result.What = what;
  return result;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const BytePath& path) {
  if (const auto look = Look(path)) return look->identity;
  return std::nullopt;
}

LogFollower::LogFollower(BytePath path, FileIdentity identity, const DecodeResult& run,
                         std::uint64_t maxFrames, Clock::time_point now)
    : path_(std::move(path)),
      identity_(identity),
      maxFrames_(maxFrames),
      completeBytes_(run.CompleteBytes),
      counts_(run.Counts),
      halfLineFrame_(run.EndsInPartialFrameLine ? run.Counts.FrameLines : 0),
      halfLineTaken_(run.EndsInPartialFrameLine),
      lastSize_(run.Counts.BytesRead),
      lastGrowth_(now) {
  // What the run read, as it is now; a log that cannot be read now gets its
  // fingerprint at the first look that reads it.
  const OpenLog log(path_);
  Fingerprint read;
  if (log.Fd() >= 0 && ReadFingerprint(log.Fd(), counts_.BytesRead, read)) fingerprint_ = read;
}

bool LogFollower::ReadFingerprint(int fd, std::uint64_t end, Fingerprint& into) {
  const std::uint64_t size = std::min(end, kFingerprintBytes);
  return ReadAt(fd, 0, size, into.Head) && ReadAt(fd, end - size, size, into.Tail);
}

void LogFollower::Failed(PollResult& result, FileError error) {
  if (!failing_) result.Error = std::move(error);
  failing_ = true;
  lookFailed_ = true;
}

LogFollower::PollResult LogFollower::Poll(Clock::time_point now,
                                          std::span<DecodeObserver* const> observers) {
  const std::optional<FileLook> look = Look(path_);
  if (!look) {
    if (vanished_) return {};
    vanished_ = true;
    return EventOnly(Event::Vanished);
  }
  // Another file under the name, or less than was read: a new log.
  if (look->identity != identity_ || look->size < lastSize_) return EventOnly(Event::Replaced);

  const bool returned = vanished_;
  vanished_ = false;
  PollResult result;
  lookFailed_ = false;
  const OpenLog log(path_);
  Fingerprint seen;
  if (log.Fd() < 0) {
    Failed(result, FileError{path_, std::strerror(log.Error())});
  } else if (!ReadFingerprint(log.Fd(), counts_.BytesRead, seen)) {
    Failed(result, FileError{path_, std::strerror(errno)});
  } else if (fingerprint_ && (seen.Head != fingerprint_->Head || seen.Tail != fingerprint_->Tail)) {
    // Written over in place: what was read is not there any more.
    return EventOnly(Event::Replaced);
  } else {
    fingerprint_ = std::move(seen);
    if (look->size > lastSize_) {
      lastSize_ = look->size;
      lastGrowth_ = now;
      halfLineTaken_ = false;
      unread_ = true;
    }
    if (unread_) {
      result = ReadNewLines(log.Fd(), observers, false);
      if (!lookFailed_) unread_ = false;
    } else if (!halfLineTaken_ && look->size > completeBytes_ &&
               now - lastGrowth_ >= kHalfLineWait) {
      // A last line that stopped growing without its line end: take it as it is.
      result = ReadNewLines(log.Fd(), observers, true);
      if (!lookFailed_) halfLineTaken_ = true;
    }
    if (!lookFailed_ && failing_) {
      failing_ = false;
      result.Resumed = true;
    }
  }
  if (returned && result.What == Event::Nothing) result.What = Event::Returned;
  return result;
}

LogFollower::PollResult LogFollower::Finish(std::span<DecodeObserver* const> observers) {
  const std::optional<FileLook> look = Look(path_);
  if (!look) return {};
  if (look->identity != identity_ || look->size < lastSize_) return EventOnly(Event::Replaced);
  PollResult result;
  lookFailed_ = false;
  const OpenLog log(path_);
  Fingerprint seen;
  if (log.Fd() < 0) {
    Failed(result, FileError{path_, std::strerror(log.Error())});
    return result;
  }
  if (!ReadFingerprint(log.Fd(), counts_.BytesRead, seen)) {
    Failed(result, FileError{path_, std::strerror(errno)});
    return result;
  }
  if (fingerprint_ && (seen.Head != fingerprint_->Head || seen.Tail != fingerprint_->Tail)) {
    return EventOnly(Event::Replaced);
  }
  if (look->size == lastSize_ && halfLineTaken_ && !unread_) return result;
  lastSize_ = look->size;
  result = ReadNewLines(log.Fd(), observers, true);
  if (!lookFailed_) {
    halfLineTaken_ = true;
    unread_ = false;
  }
  return result;
}

LogFollower::PollResult LogFollower::ReadNewLines(int fd,
                                                  std::span<DecodeObserver* const> observers,
                                                  bool takeHalfLine) {
  PollResult result;
  // Reading starts at the first line that is not whole yet; a frame decoded
  // from it before is decoded again in its place.
  if (::lseek(fd, static_cast<off_t>(completeBytes_), SEEK_SET) < 0) {
    Failed(result, FileError{path_, std::strerror(errno)});
    return result;
  }
  FdInputBuffer buffer;
  buffer.Attach(fd, false);
  std::istream stream(&buffer);
  LogInput log;
  log.Adopt(stream, path_);

  DecodeOptions options;
  options.MaxFrames = maxFrames_;
  options.HoldUnterminatedLine = !takeHalfLine;
  options.FirstNumber = halfLineFrame_ != 0 ? halfLineFrame_ : counts_.FrameLines + 1;
  options.ReplacedNumber = halfLineFrame_;
  const DecodeResult read = DecodeFrameLines(log, observers, options);

  // What was read before a failure counts: the next look goes on after it.
  const bool reread = halfLineFrame_ != 0 && read.Counts.FrameLines > 0;
  result.NewFrameLines = read.Counts.FrameLines - (reread ? 1 : 0);
  if (reread) result.ReplacedFrame = halfLineFrame_;
  counts_.FrameLines += result.NewFrameLines;
  counts_.FramesLeftOut +=
      read.Counts.FramesLeftOut - (reread && halfLineFrame_ > maxFrames_ ? 1 : 0);
  counts_.TruncatedLines += read.Counts.TruncatedLines - (reread && halfLineTruncated_ ? 1 : 0);
  counts_.BytesRead = std::max(counts_.BytesRead, completeBytes_ + read.Counts.BytesRead);
  completeBytes_ += read.CompleteBytes;
  if (read.Counts.FrameLines > 0) {
    halfLineFrame_ = read.EndsInPartialFrameLine ? counts_.FrameLines : 0;
    halfLineTruncated_ = read.EndsInPartialFrameLine && read.LastLineTruncated;
    result.What = Event::Appended;
  }
  if (read.Error) Failed(result, *read.Error);
  Fingerprint now;
  if (ReadFingerprint(fd, counts_.BytesRead, now)) fingerprint_ = std::move(now);
  return result;
}

}  // namespace kestrovan
