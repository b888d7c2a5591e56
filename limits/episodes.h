#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame.h"
#include "decoder/utc_time.h"
#include "limits/limit_set.h"
#include "limits/outside_mask.h"

namespace kestrovan {

// A run of frames carrying one channel beyond the same level on the same
// side. Frames that do not carry the channel (another mux slot) neither
// break nor extend it; a frame within limits, at another level or on another
// side ends it.
struct Episode {
  int Channel = 0;
  Level Severity = Level::Yellow;
  Side Direction = Side::High;
  std::uint64_t FirstFrame = 0;
  std::uint64_t LastFrame = 0;
  std::uint64_t Frames = 0;  // frames of the run that carry the channel
  std::int32_t FirstBusTime = 0;
  std::int32_t LastBusTime = 0;
  // When the first and last frames were received; nothing when the log did
  // not say.
  std::optional<UtcSeconds> FirstReceived;
  std::optional<UtcSeconds> LastReceived;
  // The value furthest beyond the limit (an unexpected value: the first).
  double WorstValue = 0;
  double Limit = kNoBound;  // the limit crossed; NaN for an unexpected value
};

struct EpisodeCounts {
  std::uint64_t Red = 0;
  std::uint64_t Yellow = 0;
  int Channels = 0;  // channels with at least one episode
  // Frames not judged at all: cut short or with other characters among their
  // digits, their values are not the satellite's.
  std::uint64_t NotWhole = 0;
};

// A value beyond a limit in a run not yet as long as its persistence asks:
// it has not counted (and may never count), but the operator may ask why
// the value is not coloured.
struct PendingValue {
  int Channel = 0;
  Verdict What;
  std::uint64_t Place = 0;  // the frame's place in its run, from 1
  int Persistence = 1;      // the frames the run needs to count
};

// Follows every checked channel frame by frame and tells which episodes
// open and close. A run counts once it is `persistence` frames long; it is
// then an episode from its first frame. A frame that is not whole is not
// judged: its missing or garbled digits read as zeros, which would raise
// alarms no value of the satellite's caused, and would place the rotating
// channels by a wrong mux slot. It neither starts, extends, ends nor breaks
// a run.
class EpisodeTracker {
 public:
  explicit EpisodeTracker(const LimitSet& limits);

  // Judges frame `number`; `received` is its receive time when known. Returns
  // the frame's worst level among the channels whose runs count (Within for a
  // frame that is not whole).
  Level Feed(std::uint64_t number, const FrameRecord& frame,
             std::optional<UtcSeconds> received = std::nullopt);
  // Ends every run (the log's end, or a followed log replaced): those that
  // count are closed.
  void Finish();
  // Forgets every run without closing it.
  void Reset();

  // What the last Feed or Finish did: the channels whose episode opened (in
  // channel order) and the episodes that closed (in channel order).
  std::span<const int> Opened() const { return opened_; }
  std::span<const Episode> Closed() const { return closed_; }
  // The last frame's verdict per channel, Within where the channel was not
  // carried, not checked, or its run does not count yet.
  const std::array<Verdict, kChannelCount>& Verdicts() const { return verdicts_; }
  // The episode a channel is in now (valid while its run counts).
  const Episode& Current(int channel) const { return runs_[static_cast<std::size_t>(channel)].Run; }
  // The last frame's values beyond a limit whose runs do not count yet.
  std::span<const PendingValue> Pending() const { return pending_; }
  // Whether the last frame was judged (it was whole).
  bool LastJudged() const { return lastJudged_; }

  // Every episode closed so far, counted.
  const EpisodeCounts& Counts() const { return counts_; }
  // The last frame's worst level (the most of Verdicts()).
  Level Worst() const { return worst_; }
  // The channels (bit k: channel k) whose verdict in the last frame is not
  // Within.
  std::uint32_t Beyond() const { return beyond_; }

 private:
  void JudgeValue(int channel, std::uint64_t number, const FrameRecord& frame,
                  std::optional<UtcSeconds> received);
  struct RunState {
    Level Severity = Level::Within;
    Side Direction = Side::High;
    Episode Run;
    bool Counted = false;  // the episode opened
    bool HadEpisode = false;
  };
  void Close(RunState& state);

  const LimitSet& limits_;
  std::vector<int> checked_;  // the channels the limits name
  // Most values of most frames lie inside [insideLow_, insideHigh_] (the
  // yellow range, or red's where yellow leaves a bound out) while nothing
  // runs, and cost a comparison: per channel, and a status channel's
  // (expected values) is empty, so it is judged at every frame.
  alignas(16) std::array<double, kChannelCount> insideLow_{};
  alignas(16) std::array<double, kChannelCount> insideHigh_{};
  OutsideMaskFunction outsideMask_;  // the widest comparison the processor has
  // The checked channels each mux slot's frames carry (bit k: channel k).
  std::array<std::uint32_t, kMuxSlots> slotChannels_{};
  Level worst_ = Level::Within;
  std::uint32_t beyond_ = 0;
  std::array<RunState, kChannelCount> runs_{};
  std::uint32_t running_ = 0;  // bit k: channel k's run is under way
  std::array<Verdict, kChannelCount> verdicts_{};
  std::vector<int> opened_;
  std::vector<Episode> closed_;
  std::vector<PendingValue> pending_;
  bool lastJudged_ = true;
  EpisodeCounts counts_;
};

}  // namespace kestrovan
