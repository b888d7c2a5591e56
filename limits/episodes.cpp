#include "limits/episodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovan {

namespace {

// Further beyond the limit than `worst`, on `side`.
bool Worse(double value, double worst, Side side) {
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

EpisodeTracker::EpisodeTracker(const LimitSet& limits) : limits_(limits) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const ChannelTable& channels = DefaultChannels();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelLimits& l = limits.Channels[static_cast<std::size_t>(channel)];
    if (!l.Checked) continue;
    checked_.push_back(channel);
    // fmax and fmin pass over a NaN (a bound left out).
    Check check;
    check.Channel = channel;
    check.InsideLow = std::fmax(std::fmax(l.Red.Low, l.Yellow.Low), -kInfinity);
    check.InsideHigh = std::fmin(std::fmin(l.Red.High, l.Yellow.High), kInfinity);
    if (!l.Expected.empty()) {
      check.InsideLow = kInfinity;
      check.InsideHigh = -kInfinity;
    }
    for (int slot = 0; slot < kMuxSlots; ++slot) {
      if (channels[static_cast<std::size_t>(channel)].CarriedIn(slot)) {
        bySlot_[static_cast<std::size_t>(slot)].push_back(check);
      }
    }
  }
  opened_.reserve(kChannelCount);
  closed_.reserve(kChannelCount);
  shown_.reserve(kChannelCount);
}

void EpisodeTracker::Close(RunState& state) {
  if (state.Counted) {
    closed_.push_back(state.Run);
    ++(state.Severity == Level::Red ? counts_.Red : counts_.Yellow);
    if (!state.HadEpisode) ++counts_.Channels;
    state.HadEpisode = true;
  }
  state.Severity = Level::Within;
  state.Counted = false;
  running_ &= ~(1U << state.Run.Channel);
}

Level EpisodeTracker::Feed(std::uint64_t number, const FrameRecord& frame,
                           std::optional<UtcSeconds> received) {
  opened_.clear();
  closed_.clear();
  pending_.clear();
  for (const int channel : shown_) verdicts_[static_cast<std::size_t>(channel)] = Verdict{};
  shown_.clear();
  worst_ = Level::Within;
  lastJudged_ = frame.Whole;
  if (!lastJudged_) {
    ++counts_.NotWhole;
    return worst_;
  }
  for (const Check& check : bySlot_[static_cast<std::size_t>(frame.MuxSlot())]) {
    const double value = frame.Values[static_cast<std::size_t>(check.Channel)];
    // Inside, and no run to end: nothing to do.
    if (value >= check.InsideLow && value <= check.InsideHigh &&
        (running_ & (1U << check.Channel)) == 0) {
      continue;
    }
    JudgeValue(check.Channel, number, frame, received);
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
  if (!state.Counted && run.Frames >= static_cast<std::uint64_t>(limits.Persistence)) {
    state.Counted = true;
    opened_.push_back(channel);
  }
  if (state.Counted) {
    verdicts_[index] = verdict;
    shown_.push_back(channel);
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
    if (state.Severity != Level::Within) Close(state);
  }
}

void EpisodeTracker::Reset() {
  opened_.clear();
  closed_.clear();
  pending_.clear();
  shown_.clear();
  worst_ = Level::Within;
  for (RunState& state : runs_) {
    state.Severity = Level::Within;
    state.Counted = false;
  }
  running_ = 0;
  verdicts_ = {};
}

}  // namespace kestrovan
