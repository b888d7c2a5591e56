#include "decoder/log_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "decoder/line_reader.h"

namespace kestrovan {

namespace fs = std::filesystem;

FrameStoreWriter::FrameStoreWriter(TelemetryStore& store) : store_(store) {}

void FrameStoreWriter::Started(const BytePath&) {
  // A later log must not show values of an earlier one in channels its
  // frames do not carry.
  std::fill(store_.Frames.begin(), store_.Frames.end(), FrameRecord{});
  store_.FrameCount = 0;
}

void FrameStoreWriter::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  if (number > static_cast<std::uint64_t>(kMaxFrames)) return;
  store_.FrameCount = static_cast<int>(number);
  store_.Frames[static_cast<std::size_t>(number)] = frame;
}

void FrameStoreWriter::FrameReplaced(std::uint64_t number, const FrameRecord& frame) {
  if (number == 0 || number > static_cast<std::uint64_t>(store_.FrameCount)) return;
  store_.Frames[static_cast<std::size_t>(number)] = frame;
}

namespace {

// Hands the lines without a frame to every observer.
class OtherLinesToObservers final : public OtherLineListener {
 public:
  explicit OtherLinesToObservers(std::span<DecodeObserver* const> observers)
      : observers_(observers) {}
  void OtherLine(std::string_view head) override {
    for (DecodeObserver* o : observers_) o->LineHead(head, false);
  }

 private:
  std::span<DecodeObserver* const> observers_;
};

}  // namespace

DecodeResult DecodeFrameLines(LogInput& log, std::span<DecodeObserver* const> observers,
                              const DecodeOptions& options) {
  DecodeResult result;
  result.Opened = true;
  LogCounts& counts = result.Counts;
  FrameLineReader reader(log.Stream());
  OtherLinesToObservers otherLines(observers);
  reader.SetOtherLineListener(&otherLines);
  FrameLine line;
  FrameRecord frame;
  std::uint64_t bytesReported = 0;
  while (reader.Next(line)) {
    if (!line.terminated) {
      if (options.HoldUnterminatedLine) break;
      result.EndsInPartialFrameLine = true;
    }
    const std::uint64_t number = options.FirstNumber + counts.FrameLines;
    ++counts.FrameLines;
    if (line.truncated) ++counts.TruncatedLines;
    if (number > options.MaxFrames) {
      ++counts.FramesLeftOut;
    } else {
      DecodeFrame(line.text, frame);
      for (DecodeObserver* o : observers) {
        o->LineHead(line.head, true);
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
    }
  }
  counts.BytesRead = reader.BytesRead();
  result.CompleteBytes = reader.CompleteBytes();
  if (reader.ReadFailed()) result.Error = FileError{log.Name(), "read error"};
  log.Close();
  return result;
}

DecodeResult DecodeLog(LogInput& log, std::span<DecodeObserver* const> observers,
                       const DecodeOptions& options) {
  for (DecodeObserver* o : observers) o->Started(log.Name());
  DecodeResult result = DecodeFrameLines(log, observers, options);
  for (DecodeObserver* o : observers) o->Finished();
  return result;
}

FileResult LogInput::Open(const BytePath& path) {
  Close();
  name_ = path;
  const fs::path file(path.Bytes());
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (ec) return FileError{path, ec.message()};
  if (fs::is_directory(status)) return FileError{path, std::strerror(EISDIR)};
  if (!fs::is_regular_file(status)) return FileError{path, "not a regular file"};

  errno = 0;
  file_.open(file, std::ios::binary);
  if (!file_.is_open()) return FileError{path, std::strerror(errno != 0 ? errno : EIO)};
  return std::nullopt;
}

void LogInput::Adopt(std::istream& stream, BytePath name) {
  Close();
  stream_ = &stream;
  name_ = std::move(name);
}

void LogInput::Close() {
  if (file_.is_open()) file_.close();
  stream_ = nullptr;
}

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers) {
  LogInput log;
  if (FileResult error = log.Open(path)) {
    DecodeResult result;
    result.Error = std::move(error);
    return result;
  }
  FrameStoreWriter storeWriter(store);
  std::vector<DecodeObserver*> all = {&storeWriter};
  all.insert(all.end(), observers.begin(), observers.end());
  DecodeOptions options;
  options.MaxFrames = kMaxFrames;
  return DecodeLog(log, all, options);
}

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers) {
  return DecodeTextFile(path, store,
                        std::span<DecodeObserver* const>(observers.begin(), observers.size()));
}

std::string NoFrameLinesText(const BytePath& log) {
  return log.Bytes() + " holds no frame lines";
}

}  // namespace kestrovan
