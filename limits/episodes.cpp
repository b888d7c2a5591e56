#include "limits/episodes.h"

#include <algorithm>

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
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (limits.Channels[static_cast<std::size_t>(channel)].Checked) checked_.push_back(channel);
  }
  opened_.reserve(kChannelCount);
  closed_.reserve(kChannelCount);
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
}

Level EpisodeTracker::Feed(std::uint64_t number, const FrameRecord& frame,
                           std::optional<std::int64_t> received) {
  opened_.clear();
  closed_.clear();
  Level worst = Level::Within;
  const int slot = frame.MuxSlot();
  const ChannelTable& channels = DefaultChannels();
  for (const int channel : checked_) {
    const auto index = static_cast<std::size_t>(channel);
    Verdict& shown = verdicts_[index];
    shown = Verdict{};
    if (!channels[index].CarriedIn(slot)) continue;
    const ChannelLimits& limits = limits_.Channels[index];
    const double value = frame.Values[index];
    const Verdict verdict = Judge(limits, value);
    RunState& state = runs_[index];
    if (state.Severity != Level::Within &&
        (verdict.Severity != state.Severity || verdict.Direction != state.Direction)) {
      Close(state);
    }
    if (verdict.Severity == Level::Within) continue;
    Episode& run = state.Run;
    if (state.Severity == Level::Within) {
      state.Severity = verdict.Severity;
      state.Direction = verdict.Direction;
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
      shown = verdict;
      worst = std::max(worst, verdict.Severity);
    }
  }
  return worst;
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
  for (RunState& state : runs_) {
    state.Severity = Level::Within;
    state.Counted = false;
  }
  verdicts_ = {};
}

std::vector<Level> WorstLevels(const LimitSet& limits, std::span<const FrameRecord> frames) {
  EpisodeTracker tracker(limits);
  std::vector<Level> levels;
  levels.reserve(frames.size());
  std::uint64_t number = 0;
  for (const FrameRecord& frame : frames) levels.push_back(tracker.Feed(++number, frame));
  return levels;
}

}  // namespace kestrovan
