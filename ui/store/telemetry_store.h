#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "decoder/channels.h"
#include "decoder/file_path.h"
#include "decoder/frame.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// The window keeps the frames of one log: frames are numbered 1..999 and
// index 0 of the store is never used.
inline constexpr int kMaxFrames = 999;

// The window's telemetry data: the channel table and the frames of the last
// decode run. The channel table is the one of DefaultChannels(), never a copy.
struct TelemetryStore {
  const ChannelTable& Channels = DefaultChannels();
  std::vector<FrameRecord> Frames = std::vector<FrameRecord>(kMaxFrames + 1);
  int FrameCount = 0;

  // Frames 1..FrameCount, the frames of the last run.
  std::span<const FrameRecord> StoredFrames() const {
    return {Frames.data() + 1, static_cast<std::size_t>(FrameCount)};
  }
};

// Keeps frames 1..999 of a run in the store (the window's listener that
// comes first, so the store holds each frame before anyone hears of it).
class FrameStoreWriter final : public DecodeObserver {
 public:
  explicit FrameStoreWriter(TelemetryStore& store);
  void Started(const BytePath&) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override {}
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;

 private:
  TelemetryStore& store_;
};

// The window's run: opens the log, empties `store` and fills frames
// 1..FrameCount with its first 999 frame lines; each frame is stored before
// the observers hear of it. The observers hear every frame line of the log;
// those beyond the store are counted as left out. A log that cannot be
// opened leaves the store as it was.
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers);
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers = {});

}  // namespace kestrovan
