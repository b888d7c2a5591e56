#include "ui/store/telemetry_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <new>

namespace kestrovan {

namespace {

constexpr std::uint64_t kShortestFrameLine = kFrameMarker.size() + kFrameHexDigits + 1;
constexpr std::uint64_t kMostFramesReserved = 1'000'000;

}  // namespace

const FrameRecord& TelemetryStore::Frame(int n) const {
  static const FrameRecord kNone;
  if (n < 1 || n > FrameCount) return kNone;
  return Frames[static_cast<std::size_t>(n)];
}

FrameStoreWriter::FrameStoreWriter(TelemetryStore& store) : store_(store) {}

void FrameStoreWriter::Started(const BytePath& log) {
  // Nothing of an earlier log stays, and a short log after a long one gives
  // the memory back.
  std::vector<FrameRecord>(1).swap(store_.Frames);
  store_.FrameCount = 0;
  // Room for as many frames as a file of its size can hold (a whole frame
  // line is at least its 64 characters and a line end), up to a million, so
  // that a long log is not copied again and again as the store grows.
  struct stat info {};
  if (::stat(log.CStr(), &info) == 0 && S_ISREG(info.st_mode)) {
    const auto most = static_cast<std::uint64_t>(info.st_size) / kShortestFrameLine + 2;
    try {
      // One more: frame numbers start at 1.
      store_.Frames.reserve(static_cast<std::size_t>(std::min(most, kMostFramesReserved) + 1));
    } catch (const std::bad_alloc&) {
      // The store grows as frames come instead.
    }
  }
}

void FrameStoreWriter::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  // Frame numbers are the scroll bar's: past its range a frame is counted,
  // not kept (a log of two thousand million frames).
  if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return;
  const auto at = static_cast<std::size_t>(number);
  if (store_.Frames.size() == at) {
    store_.Frames.push_back(frame);
  } else {
    if (store_.Frames.size() < at) store_.Frames.resize(at + 1);
    store_.Frames[at] = frame;
  }
  store_.FrameCount = static_cast<int>(number);
}

void FrameStoreWriter::FrameReplaced(std::uint64_t number, const FrameRecord& frame) {
  if (number == 0 || number > static_cast<std::uint64_t>(store_.FrameCount)) return;
  store_.Frames[static_cast<std::size_t>(number)] = frame;
}

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers) {
  FrameStoreWriter storeWriter(store);
  std::vector<DecodeObserver*> all = {&storeWriter};
  all.insert(all.end(), observers.begin(), observers.end());
  DecodeResult result = DecodeLogFile(path, all);
  const auto kept = static_cast<std::uint64_t>(store.FrameCount);
  result.Counts.FramesLeftOut =
      result.Opened && result.Counts.FrameLines > kept ? result.Counts.FrameLines - kept : 0;
  return result;
}

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers) {
  return DecodeTextFile(path, store,
                        std::span<DecodeObserver* const>(observers.begin(), observers.size()));
}

}  // namespace kestrovan
