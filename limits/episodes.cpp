/*
 * Follows, channel by channel, the runs of frames whose values lie beyond their limits, and turns
 * each run that lasts long enough into an episode. The constructor precomputes each checked
 * channel's inside range and, for each mux slot, a bit mask of the checked channels it carries.
 * Feed takes the frames in order: its mask picks the channels to judge, and JudgeValue opens,
 * extends or closes their runs. Finish closes the runs still open at the end of the frames, and
 * Reset drops them without closing them.
 */
#include "limits/episodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "limits/outside_mask.h"

namespace kestrovan {

namespace {

// Further beyond the limit than `worst`, on `side`.
bool Worse(double value, double worst, Side side) {
  // Unexpected has no direction, so no value replaces the run's first worst value.
  switch (side) {
    case Side::High:
      return value > worst;
    case Side::Low:
      return value < worst;
    case Side::Unexpected:
      break;
  }
  return false;
}

}  // namespace

EpisodeTracker::EpisodeTracker(const LimitSet& limits)
    : limits_(limits), outsideMask_(FastestOutsideMask()) {
  // An unchecked channel keeps an unbounded inside range.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  insideLow_.fill(-kInfinity);
  insideHigh_.fill(kInfinity);
  const ChannelTable& channels = DefaultChannels();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const auto k = static_cast<std::size_t>(channel);
    const ChannelLimits& l = limits.Channels[k];
    if (!l.Checked) continue;
    checked_.push_back(channel);
    // fmax and fmin pass over a NaN (a bound left out).
    insideLow_[k] = std::fmax(std::fmax(l.Red.Low, l.Yellow.Low), -kInfinity);
    insideHigh_[k] = std::fmin(std::fmin(l.Red.High, l.Yellow.High), kInfinity);
    if (!l.Expected.empty()) {
      // Low above high leaves no value between the two bounds.
      insideLow_[k] = kInfinity;
      insideHigh_[k] = -kInfinity;
    }
    for (int slot = 0; slot < kMuxSlots; ++slot) {
      if (channels[k].CarriedIn(slot))
        slotChannels_[static_cast<std::size_t>(slot)] |= 1U << channel;
    }
  }
  opened_.reserve(kChannelCount);
  closed_.reserve(kChannelCount);
}

void EpisodeTracker::Close(RunState& state) {
  // A run shorter than its persistence ends without an episode and without a count.
  if (state.Counted) {
    closed_.push_back(state.Run);
    ++(state.Severity == Level::Red ? counts_.Red : counts_.Yellow);
    if (!state.HadEpisode) ++counts_.Channels;
    state.HadEpisode = true;
  }
  state.Severity = Level::Within;
  state.Counted = false;
  // Without this bit, Feed judges the channel again only when a value of it lies outside its
  // range.
  running_ &= ~(1U << state.Run.Channel);
}

Level EpisodeTracker::Feed(std::uint64_t number, const FrameRecord& frame,
                           std::optional<UtcSeconds> received) {
  opened_.clear();
  closed_.clear();
  pending_.clear();
  // The verdicts of the frame before: those beyond its limits.
  for (std::uint32_t left = beyond_; left != 0; left &= left - 1) {
    verdicts_[static_cast<std::size_t>(std::countr_zero(left))] = Verdict{};
  }
  worst_ = Level::Within;
  beyond_ = 0;
  lastJudged_ = frame.Whole;
  // The runs stay as they are, and this frame neither extends nor ends them.
  if (!lastJudged_) {
    ++counts_.NotWhole;
    return worst_;
  }
  // The channels to judge: those the frame carries that lie outside their
  // inside range, or whose run is under way (to go on or end); then judged
  // in channel order. Inside, with no run, is nothing to do.
  const std::uint32_t carried = slotChannels_[static_cast<std::size_t>(frame.MuxSlot())];
  // running_ makes sure that an inside value ends a run. The & carried leaves alone any channel
  // this slot does not carry.
  std::uint32_t judge =
      (outsideMask_(frame.Values.data(), insideLow_.data(), insideHigh_.data()) | running_) &
      carried;
  for (; judge != 0; judge &= judge - 1) {
    JudgeValue(std::countr_zero(judge), number, frame, received);
  }
  return worst_;
}

void EpisodeTracker::JudgeValue(int channel, std::uint64_t number, const FrameRecord& frame,
                                std::optional<UtcSeconds> received) {
  const auto index = static_cast<std::size_t>(channel);
  const ChannelLimits& limits = limits_.Channels[index];
  const double value = frame.Values[index];
  const Verdict verdict = Judge(limits, value);
  RunState& state = runs_[index];
  // A run that moves from yellow high to red high closes, and this same value opens a red run with
  // Frames 1.
  if (state.Severity != Level::Within &&
      (verdict.Severity != state.Severity || verdict.Direction != state.Direction)) {
    Close(state);
  }
  if (verdict.Severity == Level::Within) return;
  Episode& run = state.Run;
  if (state.Severity == Level::Within) {
    state.Severity = verdict.Severity;
    state.Direction = verdict.Direction;
    running_ |= 1U << channel;
    run.Channel = channel;
    run.Severity = verdict.Severity;
    run.Direction = verdict.Direction;
    run.FirstFrame = number;
    run.Frames = 0;
    run.FirstBusTime = frame.BusTime;
    run.FirstReceived = received;
    run.WorstValue = value;
    run.Limit = verdict.Limit;
  } else if (Worse(value, run.WorstValue, verdict.Direction)) {
    run.WorstValue = value;
  }
  run.LastFrame = number;
  ++run.Frames;
  run.LastBusTime = frame.BusTime;
  run.LastReceived = received;
  // With Persistence 3, the first two frames are pending, and the third counts the run and lists
  // it in opened_.
  if (!state.Counted && run.Frames >= static_cast<std::uint64_t>(limits.Persistence)) {
    state.Counted = true;
    opened_.push_back(channel);
  }
  // Only a counted run reaches the frame's verdicts and worst level.
  if (state.Counted) {
    verdicts_[index] = verdict;
    beyond_ |= 1U << channel;
    worst_ = std::max(worst_, verdict.Severity);
  } else {
    pending_.push_back({channel, verdict, run.Frames, limits.Persistence});
  }
}

void EpisodeTracker::Finish() {
  opened_.clear();
  closed_.clear();
  for (const int channel : checked_) {
    RunState& state = runs_[static_cast<std::size_t>(channel)];
    // The runs that were counted appear in closed_ after this call.
    if (state.Severity != Level::Within) Close(state);
  }
}

void EpisodeTracker::Reset() {
  opened_.clear();
  closed_.clear();
  pending_.clear();
  beyond_ = 0;
  worst_ = Level::Within;
  // The runs are dropped without Close, so none reaches closed_, and counts_ keeps its totals.
  for (RunState& state : runs_) {
    state.Severity = Level::Within;
    state.Counted = false;
  }
  running_ = 0;
  verdicts_ = {};
}

}  // namespace kestrovan
