#include "decoder/log_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "decoder/line_reader.h"

namespace kestrovan {

namespace fs = std::filesystem;

std::string OpenLog(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return path + ": " + ec.message();
  if (fs::is_directory(status)) return path + ": " + std::strerror(EISDIR);
  if (!fs::is_regular_file(status)) return path + ": not a regular file";

  errno = 0;
  in.open(path, std::ios::binary);
  if (!in.is_open()) return path + ": " + std::strerror(errno != 0 ? errno : EIO);
  return "";
}

DecodeResult DecodeTextFile(const std::string& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers) {
  DecodeResult result;
  std::ifstream in;
  result.Error = OpenLog(path, in);
  if (!result.Ok()) return result;
  result.Opened = true;

  // A later log must not show values of an earlier one in channels its
  // frames do not carry.
  std::fill(store.Frames.begin(), store.Frames.end(), FrameRecord{});
  store.FrameCount = 0;
  for (DecodeObserver* o : observers) o->Started(path);

  FrameLineReader reader(in);
  FrameLine line;
  std::uint64_t bytesReported = 0;
  while (reader.Next(line)) {
    ++result.FrameLines;
    if (line.truncated) ++result.TruncatedLines;
    if (store.FrameCount < kMaxFrames) {
      ++store.FrameCount;
      store.Frames[static_cast<std::size_t>(store.FrameCount)] = DecodeFrame(line.text);
      for (DecodeObserver* o : observers) o->FrameDecoded(store.FrameCount);
    } else {
      ++result.FramesLeftOut;
    }
    if (reader.BytesRead() != bytesReported) {
      bytesReported = reader.BytesRead();
      for (DecodeObserver* o : observers) o->Progress(result.FrameLines, bytesReported);
    }
  }
  if (reader.ReadFailed()) result.Error = path + ": read error";
  in.close();

  for (DecodeObserver* o : observers) o->Finished();
  return result;
}

DecodeResult DecodeTextFile(const std::string& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers) {
  return DecodeTextFile(path, store,
                        std::span<DecodeObserver* const>(observers.begin(), observers.size()));
}

}  // namespace kestrovan
