/*
 * Replays frames through an EpisodeTracker and records, per frame, its worst level, the channels
 * in a counted episode, the channels that turned red there, and the values still pending. When a
 * run finally counts, MarkRun goes back over that run's earlier frames and marks them beyond too.
 * Frame positions are kept absolute in runFrames_ and relative to the last Take in levels_, with
 * taken_ linking the two. The free functions read a finished FrameLevels and rebuild each verdict
 * by judging the value again.
 */
#include "limits/frame_levels.h"

#include <algorithm>
#include <utility>

namespace kestrovan {

static_assert(kChannelCount <= 32, "a frame's channels are the bits of one word");

FrameLevelsBuilder::FrameLevelsBuilder(const LimitSet& limits) : tracker_(limits) {}

void FrameLevelsBuilder::Add(const FrameRecord& frame) {
  // The frame's absolute 0-based position, taken before the increment, since Feed numbers frames
  // from 1.
  const std::uint64_t index = number_;
  levels_.Worst.push_back(tracker_.Feed(++number_, frame));
  std::uint32_t beyond = 0;
  // Verdicts stay Within for runs that do not count yet, so a Within worst level means no bit can
  // be set.
  if (tracker_.Worst() != Level::Within) {
    const std::array<Verdict, kChannelCount>& verdicts = tracker_.Verdicts();
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (verdicts[static_cast<std::size_t>(channel)].Severity != Level::Within) {
        beyond |= 1U << channel;
      }
    }
  }
  levels_.Beyond.push_back(beyond);
  std::uint32_t turnedRed = 0;
  // Opened lists only runs that began to count at this frame, so TurnedRed marks a red episode
  // once, at the frame where its persistence was reached.
  for (const int channel : tracker_.Opened()) {
    const Level severity = tracker_.Current(channel).Severity;
    if (severity == Level::Red) turnedRed |= 1U << channel;
    MarkRun(channel, severity);
  }
  levels_.TurnedRed.push_back(turnedRed);
  for (const PendingValue& pending : tracker_.Pending()) {
    std::vector<std::uint64_t>& run = runFrames_[static_cast<std::size_t>(pending.Channel)];
    // Place 1 means a new run, so frames left over from an earlier run that ended without counting
    // are dropped here and are never marked by MarkRun.
    if (pending.Place == 1) run.clear();  // a new run: the last one never counted
    run.push_back(index);
    // The mark's index is relative to levels_, which starts at taken_; with taken_ at 100 and
    // index 105 the mark is frame 5 of what Take gives next.
    levels_.Pending.push_back({static_cast<std::size_t>(index - taken_), pending});
  }
}

// The run of `channel` counts from now on: its frames before this one are
// in the episode too.
void FrameLevelsBuilder::MarkRun(int channel, Level severity) {
  std::vector<std::uint64_t>& run = runFrames_[static_cast<std::size_t>(channel)];
  // The frame that made the run count already carries its bit from Verdicts; these are the pending
  // frames before it.
  for (const std::uint64_t frame : run) {
    if (frame < taken_) continue;  // handed out already (see Take)
    const auto k = static_cast<std::size_t>(frame - taken_);
    levels_.Beyond[k] |= 1U << channel;
    // Level is ordered, so max keeps red over yellow when a frame already holds another channel's
    // red.
    levels_.Worst[k] = std::max(levels_.Worst[k], severity);
  }
  run.clear();
}

FrameLevels FrameLevelsBuilder::Take() {
  FrameLevels taken = std::move(levels_);
  levels_ = {};
  // Frames Add judges later are stored relative to this point.
  taken_ = number_;
  return taken;
}

bool FrameLevelsBuilder::Resume(FrameLevels levels) {
  // The levels must cover every frame judged so far from the first one, which is why taken_
  // returns to 0 and absolute positions index them directly again.
  if (levels.Count() != number_ || levels.Beyond.size() != number_ ||
      levels.TurnedRed.size() != number_) {
    return false;
  }
  levels_ = std::move(levels);
  taken_ = 0;
  return true;
}

std::vector<Level> WorstLevels(const LimitSet& limits, std::span<const FrameRecord> frames) {
  FrameLevelsBuilder builder(limits);
  for (const FrameRecord& frame : frames) builder.Add(frame);
  return builder.Take().Worst;
}

Verdict VerdictAt(const LimitSet& limits, const FrameLevels& levels, std::size_t index, int channel,
                  double value) {
  // An index or channel out of range, or a bit that is not set, gives the default verdict, Within.
  if (index >= levels.Beyond.size() || channel < 0 || channel >= kChannelCount ||
      (levels.Beyond[index] & (1U << channel)) == 0) {
    return {};
  }
  // Every frame of an episode is beyond the same level on the same side, so
  // the value's own verdict is the episode's, with the limit it crossed.
  return Judge(limits.Channels[static_cast<std::size_t>(channel)], value);
}

std::array<Verdict, kChannelCount> VerdictsOf(const LimitSet& limits, const FrameLevels& levels,
                                              std::size_t index, const FrameRecord& frame) {
  std::array<Verdict, kChannelCount> verdicts{};
  // Skips the per-channel work for the common frame that has no channel in an episode.
  if (index >= levels.Beyond.size() || levels.Beyond[index] == 0) return verdicts;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const auto k = static_cast<std::size_t>(channel);
    verdicts[k] = VerdictAt(limits, levels, index, channel, frame.Values[k]);
  }
  return verdicts;
}

std::optional<PendingValue> PendingWhenJudged(const FrameLevels& levels, std::size_t index,
                                              int channel) {
  // Pending is appended in frame order, so it is sorted by Index and one frame's marks lie next to
  // each other.
  const auto first =
      std::lower_bound(levels.Pending.begin(), levels.Pending.end(), index,
                       [](const PendingMark& mark, std::size_t at) { return mark.Index < at; });
  for (auto it = first; it != levels.Pending.end() && it->Index == index; ++it) {
    if (it->Value.Channel == channel) return it->Value;
  }
  return std::nullopt;
}

std::optional<PendingValue> PendingAt(const FrameLevels& levels, std::size_t index, int channel) {
  // A set Beyond bit means the run counted later, and then it is not reported as pending.
  if (index < levels.Beyond.size() && channel >= 0 && channel < kChannelCount &&
      (levels.Beyond[index] & (1U << channel)) != 0) {
    return std::nullopt;
  }
  return PendingWhenJudged(levels, index, channel);
}

std::array<Verdict, kChannelCount> VerdictsKnownThen(const LimitSet& limits,
                                                     const FrameLevels& levels, std::size_t index,
                                                     const FrameRecord& frame) {
  std::array<Verdict, kChannelCount> verdicts = VerdictsOf(limits, levels, index, frame);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    auto& verdict = verdicts[static_cast<std::size_t>(channel)];
    // A value that was pending when judged counted only afterwards, so it is cleared back to
    // Within here.
    if (verdict.Severity != Level::Within && PendingWhenJudged(levels, index, channel)) {
      verdict = {};
    }
  }
  return verdicts;
}

}  // namespace kestrovan
