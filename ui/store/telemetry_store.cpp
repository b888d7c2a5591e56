#include "ui/store/telemetry_store.h"

#include <algorithm>

namespace kestrovan {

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

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers) {
  FrameStoreWriter storeWriter(store);
  std::vector<DecodeObserver*> all = {&storeWriter};
  all.insert(all.end(), observers.begin(), observers.end());
  // Every frame line is decoded for the listeners (the report holds the
  // whole log); the store keeps the first 999 and the rest are counted.
  DecodeResult result = DecodeLogFile(path, all);
  const std::uint64_t kept = static_cast<std::uint64_t>(kMaxFrames);
  result.Counts.FramesLeftOut =
      result.Counts.FrameLines > kept ? result.Counts.FrameLines - kept : 0;
  return result;
}

DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers) {
  return DecodeTextFile(path, store,
                        std::span<DecodeObserver* const>(observers.begin(), observers.size()));
}

}  // namespace kestrovan
