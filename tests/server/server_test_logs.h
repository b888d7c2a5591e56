#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/frame_encoder.h"

namespace kestrovan::testing {

// Distinct frames, drawn from a seed: frame i of seed s is always the same.
inline std::vector<std::string> SeededFrames(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<std::string> frames;
  for (int i = 0; i < count; ++i) frames.push_back(EncodeFrame(RandomRawFrame(random)));
  return frames;
}

// A log of `frames` stamped `step` seconds apart from `start` (seconds into
// 2026-12-01), under a pass header that dates them.
inline std::string StampedLog(const std::vector<std::string>& frames, int start, int step = 10) {
  std::string log = "# pass, AOS 2026-12-01\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int t = start + static_cast<int>(i) * step;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", t / 3600 % 24, t / 60 % 60, t % 60);
    log += stamp + frames[i] + "\n";
  }
  return log;
}

}  // namespace kestrovan::testing
