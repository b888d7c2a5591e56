/*
 * Runs one pass over a log: a FrameLineReader streams it, each frame line is decoded into a
 * FrameRecord and handed to every observer in log order, and an adapter listening to the reader
 * passes on the bytes read and the heads of other lines. DecodeFrameLines is the bare loop, used
 * for whole runs and for a followed log's new lines alike; DecodeLog wraps it in Started and
 * Finished, and DecodeLogFile opens a path first. LogInput either owns a descriptor buffer or
 * borrows a caller's stream, and keeps a failed read's reason after closing.
 */
#include "decoder/log_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "decoder/line_reader.h"

namespace kestrovan {

namespace {

// Hands the lines without a frame to the observers that read line heads,
// and the bytes read to every observer.
class OtherLinesToObservers final : public OtherLineListener, public ByteListener {
 public:
  // Spans only view the observer pointers: both sequences must outlive this adapter, here the
  // caller's observers and the loop's local headReaders vector.
  OtherLinesToObservers(std::span<DecodeObserver* const> observers,
                        std::span<DecodeObserver* const> headReaders)
      : observers_(observers), headReaders_(headReaders) {}
  void OtherLine(std::string_view head) override {
    for (DecodeObserver* o : headReaders_) o->LineHead(head, false);
  }
  void BytesRead(std::string_view bytes) override {
    for (DecodeObserver* o : observers_) o->LogBytes(bytes);
  }

 private:
  std::span<DecodeObserver* const> observers_;
  std::span<DecodeObserver* const> headReaders_;
};

}  // namespace

DecodeResult DecodeFrameLines(LogInput& log, std::span<DecodeObserver* const> observers,
                              const DecodeOptions& options) {
  DecodeResult result;
  result.Opened = true;
  LogCounts& counts = result.Counts;
  FrameLineReader reader(log.Stream());
  // Line heads are for receive times; only the observers that read them
  // are handed every line's, and a run where none does (a report alone)
  // is spared looking for them.
  std::vector<DecodeObserver*> headReaders;
  std::copy_if(observers.begin(), observers.end(), std::back_inserter(headReaders),
               [](const DecodeObserver* o) { return o->ReadsLineHeads(); });
  OtherLinesToObservers otherLines(observers, headReaders);
  // The byte listener below is set regardless, so every observer hears LogBytes even when no
  // observer reads heads.
  if (!headReaders.empty()) reader.SetOtherLineListener(&otherLines);
  reader.SetByteListener(&otherLines);
  FrameLine line;
  FrameRecord frame;
  std::uint64_t bytesReported = 0;
  while (reader.Next(line)) {
    if (!line.terminated) {
      // A line cut by a failed read is not the log's last line.
      if (options.HoldUnterminatedLine || reader.ReadFailed()) break;
      result.EndsInPartialFrameLine = true;
    }
    // Counted before the cap check, so numbering runs on past MaxFrames: with FirstNumber 1 and
    // MaxFrames 100, the 101st frame line gets 101 and only raises FramesLeftOut.
    const std::uint64_t number = options.FirstNumber + counts.FrameLines;
    ++counts.FrameLines;
    if (line.truncated) ++counts.TruncatedLines;
    result.LastLineTruncated = line.truncated;
    if (number > options.MaxFrames) {
      ++counts.FramesLeftOut;
    } else {
      DecodeFrame(line.text, frame);
      // Each head is handed just before its frame, so a head reader can pair it with the frame
      // that follows.
      for (DecodeObserver* o : headReaders) o->LineHead(line.head, true);
      for (DecodeObserver* o : observers) {
        // With the default ReplacedNumber of 0 and FirstNumber of 1, no number matches and every
        // frame is FrameDecoded.
        if (number == options.ReplacedNumber) {
          o->FrameReplaced(number, frame);
        } else {
          o->FrameDecoded(number, frame);
        }
      }
    }
    // Once for every chunk the reader takes in (64 KiB).
    if (reader.BytesRead() != bytesReported) {
      bytesReported = reader.BytesRead();
      counts.BytesRead = bytesReported;
      for (DecodeObserver* o : observers) o->Progress(counts);
      // Checked only when the byte count has moved, so a stop takes effect after a frame line and
      // at most once per chunk read.
      if (options.StopRequested && options.StopRequested()) {
        result.Stopped = true;
        break;
      }
    }
  }
  counts.BytesRead = reader.BytesRead();
  result.CompleteBytes = reader.CompleteBytes();
  // Closing first lets Close copy the buffer's error into readError_, which ReadErrorReason then
  // reports.
  log.Close();
  if (reader.ReadFailed()) result.Error = FileError{log.Name(), log.ReadErrorReason()};
  return result;
}

DecodeResult DecodeLog(LogInput& log, std::span<DecodeObserver* const> observers,
                       const DecodeOptions& options) {
  for (DecodeObserver* o : observers) o->Started(log.Name());
  DecodeResult result = DecodeFrameLines(log, observers, options);
  for (DecodeObserver* o : observers) o->Finished();
  return result;
}

namespace {

// The shell's name for a pipe it hands over: /dev/fd/N or /proc/self/fd/N.
bool IsDescriptorPath(const std::string& path) {
  // rfind at position 0 tests for a prefix: "/dev/fd/63" matches, "/tmp/fd/63" does not.
  return path.rfind("/dev/fd/", 0) == 0 || path.rfind("/proc/self/fd/", 0) == 0;
}

}  // namespace

FileResult LogInput::Open(const BytePath& path) {
  Close();
  name_ = path;
  readError_ = 0;
  errno = 0;
  // O_NONBLOCK only for the open itself: a named pipe must not wait for a writer.
  const int fd = ::open(path.CStr(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  // errno was cleared above, so an open that fails without setting it reports EIO instead of a
  // stale error.
  if (fd < 0) return FileError{path, std::strerror(errno != 0 ? errno : EIO)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return FileError{path, std::strerror(error)};
  }
  const bool shellPipe =
      (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) && IsDescriptorPath(path.Bytes());
  // A named pipe at an ordinary path is refused, while the same pipe reached as /dev/fd/N is
  // accepted.
  if (S_ISDIR(info.st_mode) || (!S_ISREG(info.st_mode) && !shellPipe)) {
    ::close(fd);
    return FileError{path, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file"};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  pipe_ = shellPipe;
  sizeAtOpen_ = shellPipe ? 0 : static_cast<std::uint64_t>(info.st_size);
  fileBuffer_.Attach(fd, true);
  // Clears end or failure flags left by a previous log read through the same stream.
  fileStream_.clear();
  return std::nullopt;
}

void LogInput::Adopt(std::istream& stream, BytePath name) {
  Close();
  stream_ = &stream;
  name_ = std::move(name);
  readError_ = 0;
  pipe_ = true;
}

void LogInput::EndReadsWhenReadable(int fd) {
  // For an adopted stream, only one whose buffer is an FdInputBuffer can take this; any other
  // leaves reads unchanged.
  auto* buffer = stream_ != nullptr ? dynamic_cast<FdInputBuffer*>(stream_->rdbuf()) : &fileBuffer_;
  if (buffer != nullptr) buffer->EndReadsWhenReadable(fd);
}

std::string LogInput::ReadErrorReason() const {
  if (readError_ != 0) return std::strerror(readError_);
  return "read error";
}

void LogInput::Close() {
  // The reason of a failed read outlives the handle.
  const auto* buffer =
      stream_ != nullptr ? dynamic_cast<const FdInputBuffer*>(stream_->rdbuf()) : &fileBuffer_;
  if (buffer != nullptr && buffer->Error() != 0) readError_ = buffer->Error();
  fileBuffer_.Close();
  stream_ = nullptr;
}

DecodeResult DecodeLogFile(const BytePath& path, std::span<DecodeObserver* const> observers,
                           const DecodeOptions& options) {
  LogInput log;
  // An engaged FileResult is an error; Opened stays false and no observer is told anything.
  if (FileResult error = log.Open(path)) {
    DecodeResult result;
    result.Error = std::move(error);
    return result;
  }
  return DecodeLog(log, observers, options);
}

DecodeResult DecodeLogFile(const BytePath& path, std::initializer_list<DecodeObserver*> observers) {
  // The initializer_list's storage lives until the call returns, which covers the whole run the
  // span is used for.
  return DecodeLogFile(path, std::span<DecodeObserver* const>(observers.begin(), observers.size()));
}

std::string NoFrameLinesText(const BytePath& log) {
  return log.Bytes() + " holds no frame lines";
}

}  // namespace kestrovan
