#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/frame.h"
#include "limits/episodes.h"
#include "limits/limit_set.h"

namespace kestrovan {

// How every frame of a log or an archive stands against the limits, as the
// episodes count them (a run counts once it is `persistence` frames long),
// kept for a window that shows any frame and steps between violations:
// a byte and two words a frame, so a million frames take 9 MB.
struct FrameLevels {
  std::vector<Level> Worst;  // each frame's worst level (for stepping)
  // The channels (bit k: channel k) beyond their limits in each frame.
  std::vector<std::uint32_t> Beyond;
  // The channels each frame turned red: a red run began to count there.
  std::vector<std::uint32_t> TurnedRed;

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
  // The levels of the frames added since the last Take (or Resume).
  FrameLevels Take();
  // Every frame added so far.
  std::uint64_t Judged() const { return number_; }
  // Goes on after `levels`, what the last Take gave (or a copy): the frames
  // added next are appended to them. False, changing nothing, when they are
  // not the levels of all Judged() frames.
  bool Resume(FrameLevels levels);

 private:
  EpisodeTracker tracker_;
  FrameLevels levels_;
  std::uint64_t number_ = 0;
};

// The verdict on each channel of frame `index` (0-based) of `levels`, whose
// record is `frame`: Within for the channels not beyond their limits.
std::array<Verdict, kChannelCount> VerdictsOf(const LimitSet& limits, const FrameLevels& levels,
                                              std::size_t index, const FrameRecord& frame);

}  // namespace kestrovan
