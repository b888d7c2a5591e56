#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "decoder/channels.h"
#include "decoder/file_path.h"
#include "decoder/frame.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// The places the window's scroll bar offers a log, however few frames it
// has: a log's frame numbers run 1..999 in three digits, and past that as
// far as the log goes.
inline constexpr int kLogFramePlaces = 999;

// The window's telemetry data: the channel table and every frame of the last
// decode run, numbered from 1 (index 0 of Frames is never used). The channel
// table is the one of DefaultChannels(), never a copy.
struct TelemetryStore {
  const ChannelTable& Channels = DefaultChannels();
  std::vector<FrameRecord> Frames = std::vector<FrameRecord>(1);
  int FrameCount = 0;

  // Frame n, an empty record beyond FrameCount.
  const FrameRecord& Frame(int n) const;

  // Frames 1..FrameCount, the frames of the last run.
  std::span<const FrameRecord> StoredFrames() const {
    return {Frames.data() + 1, static_cast<std::size_t>(FrameCount)};
  }
};

// Keeps every frame of a run in the store (the window's listener that comes
// first, so the store holds each frame before anyone hears of it).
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
// 1..FrameCount with its frame lines; each frame is stored before the
// observers hear of it. A log that cannot be opened leaves the store as it
// was.
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::span<DecodeObserver* const> observers);
DecodeResult DecodeTextFile(const BytePath& path, TelemetryStore& store,
                            std::initializer_list<DecodeObserver*> observers = {});

}  // namespace kestrovan
