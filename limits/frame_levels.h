#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoder/frame.h"
#include "limits/episodes.h"
#include "limits/limit_set.h"

namespace kestrovan {

// A value of a frame beyond a limit whose run had not counted there: frame
// `Index` (0-based) in the levels' frames.
struct PendingMark {
  std::size_t Index = 0;
  PendingValue Value;
};

// How every frame of a log or an archive stands against the limits, as the
// episodes count them, kept for a window that shows any frame and steps
// between violations: a byte and two words a frame, so a million frames take
// 9 MB. Every frame of a counted episode is beyond, from the episode's first
// frame on, as --violations writes it: a run that counts marks the frames
// before the one that made it count too.
struct FrameLevels {
  std::vector<Level> Worst;  // each frame's worst level (for stepping)
  // The channels (bit k: channel k) in a counted episode in each frame.
  std::vector<std::uint32_t> Beyond;
  // The channels each frame turned red: a red run began to count there.
  std::vector<std::uint32_t> TurnedRed;
  // Values beyond a limit in runs too short to count there, by frame. A run
  // that counted later has its frames among Beyond too: Beyond wins.
  std::vector<PendingMark> Pending;

  std::size_t Count() const { return Worst.size(); }
};

// Feeds frames in order and keeps what FrameLevels holds of each. Each
// frame's level follows from the frames before it only through the runs
// under way, which the builder keeps: frames added after a Take are judged
// on from where the last one stopped.
class FrameLevelsBuilder {
 public:
  explicit FrameLevelsBuilder(const LimitSet& limits);
  void Add(const FrameRecord& frame);
  // The levels of the frames added since the last Take (or Resume). A run
  // that begins before a Take and counts after it cannot mark the frames
  // taken: Resume before adding more.
  FrameLevels Take();
  // Every frame added so far.
  std::uint64_t Judged() const { return number_; }
  // Goes on after `levels`, what the last Take gave (or a copy): the frames
  // added next are appended to them. False, changing nothing, when they are
  // not the levels of all Judged() frames.
  bool Resume(FrameLevels levels);
  // The episodes' tracker (its counts: how many were not judged).
  const EpisodeTracker& Tracker() const { return tracker_; }

 private:
  void MarkRun(int channel, Level severity);

  EpisodeTracker tracker_;
  FrameLevels levels_;
  std::uint64_t number_ = 0;
  std::uint64_t taken_ = 0;  // frames handed out by Take before levels_'s first
  // Per channel, the frames (absolute, 0-based) of its run that does not
  // count yet.
  std::array<std::vector<std::uint64_t>, kChannelCount> runFrames_{};
};

// Each frame's worst level, in frame order (index 0 is the first frame).
std::vector<Level> WorstLevels(const LimitSet& limits, std::span<const FrameRecord> frames);

// The verdict on channel `channel` of frame `index` (0-based) of `levels`,
// whose value is `value`: Within unless a counted episode holds it there.
// The one answer the value boxes, the status line and the chart give.
Verdict VerdictAt(const LimitSet& limits, const FrameLevels& levels, std::size_t index, int channel,
                  double value);
// The same for every channel of frame `index`, whose record is `frame`.
std::array<Verdict, kChannelCount> VerdictsOf(const LimitSet& limits, const FrameLevels& levels,
                                              std::size_t index, const FrameRecord& frame);
// Channel `channel` of frame `index` beyond a limit in a run that has not
// counted (and, as far as the frames judged go, never did), if it was.
std::optional<PendingValue> PendingAt(const FrameLevels& levels, std::size_t index, int channel);
// The same whether or not the run counted later.
std::optional<PendingValue> PendingWhenJudged(const FrameLevels& levels, std::size_t index,
                                              int channel);
// What was known of frame `index` as it was judged, before the frames after
// it: the episodes that had counted there (the CSV's Limits cell, written
// as each frame arrives). An episode's first frames, before its persistence
// was reached, are within here and beyond in VerdictsOf.
std::array<Verdict, kChannelCount> VerdictsKnownThen(const LimitSet& limits,
                                                     const FrameLevels& levels, std::size_t index,
                                                     const FrameRecord& frame);

}  // namespace kestrovan
