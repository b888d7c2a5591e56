#include "limits/frame_levels.h"

#include <utility>

namespace kestrovan {

static_assert(kChannelCount <= 32, "a frame's channels are the bits of one word");

FrameLevelsBuilder::FrameLevelsBuilder(const LimitSet& limits) : tracker_(limits) {}

void FrameLevelsBuilder::Add(const FrameRecord& frame) {
  levels_.Worst.push_back(tracker_.Feed(++number_, frame));
  std::uint32_t beyond = 0;
  if (tracker_.Worst() != Level::Within) {
    const std::array<Verdict, kChannelCount>& verdicts = tracker_.Verdicts();
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (verdicts[static_cast<std::size_t>(channel)].Severity != Level::Within) {
        beyond |= 1U << channel;
      }
    }
  }
  std::uint32_t turnedRed = 0;
  for (const int channel : tracker_.Opened()) {
    if (tracker_.Current(channel).Severity == Level::Red) turnedRed |= 1U << channel;
  }
  levels_.Beyond.push_back(beyond);
  levels_.TurnedRed.push_back(turnedRed);
}

FrameLevels FrameLevelsBuilder::Take() {
  FrameLevels taken = std::move(levels_);
  levels_ = {};
  return taken;
}

bool FrameLevelsBuilder::Resume(FrameLevels levels) {
  if (levels.Count() != number_ || levels.Beyond.size() != number_ ||
      levels.TurnedRed.size() != number_) {
    return false;
  }
  levels_ = std::move(levels);
  return true;
}

std::array<Verdict, kChannelCount> VerdictsOf(const LimitSet& limits, const FrameLevels& levels,
                                              std::size_t index, const FrameRecord& frame) {
  std::array<Verdict, kChannelCount> verdicts{};
  if (index >= levels.Count()) return verdicts;
  const std::uint32_t beyond = levels.Beyond[index];
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if ((beyond & (1U << channel)) == 0) continue;
    const auto k = static_cast<std::size_t>(channel);
    // A counted run's verdict is the value's own.
    verdicts[k] = Judge(limits.Channels[k], frame.Values[k]);
  }
  return verdicts;
}

}  // namespace kestrovan
