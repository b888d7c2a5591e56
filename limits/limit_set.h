#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/channels.h"

namespace kestrovan {

// How far a value is from where the operator wants it: within its limits,
// beyond yellow (watch it) or beyond red (act). Ordered, so that a frame's
// worst level is the largest of its channels'.
enum class Level : std::uint8_t { Within = 0, Yellow = 1, Red = 2 };
// Which way a value left its range; a status channel holding a value that is
// not among its expected ones is `Unexpected`.
enum class Side : std::uint8_t { Low, High, Unexpected };

inline constexpr double kNoBound = std::numeric_limits<double>::quiet_NaN();

// A range [Low, High] in the channel's calibrated unit; a NaN bound is left
// out (the range is open on that side). A value on a bound is inside.
struct LimitRange {
  double Low = kNoBound;
  double High = kNoBound;
  bool Given() const { return Low == Low || High == High; }
};

// One channel's limits.
struct ChannelLimits {
  bool Checked = false;  // the limits file names this channel
  LimitRange Red;
  LimitRange Yellow;
  // Status channels: any value not among these is red (empty: any value).
  std::vector<double> Expected;
  // Frames carrying the channel in a row, beyond the same level on the same
  // side, before it counts.
  int Persistence = 1;
};

// The limits of every channel, as one limits file gives them.
struct LimitSet {
  std::string FileName;  // the file's name without its folder, for texts ("limits.toml")
  std::array<ChannelLimits, kChannelCount> Channels{};
  bool AnyChecked() const {
    for (const ChannelLimits& c : Channels) {
      if (c.Checked) return true;
    }
    return false;
  }
};

// What a channel's value says against its limits, and the limit it crossed
// (NaN for an unexpected value).
struct Verdict {
  Level Severity = Level::Within;
  Side Direction = Side::High;
  double Limit = kNoBound;
};

// The verdict on one value: red before yellow, an unexpected value before
// the ranges. Comparisons with a NaN bound are false: an open side is never
// crossed. (Here, to be inlined where every value of a long log is judged.)
inline Verdict Judge(const ChannelLimits& limits, double value) {
  if (!limits.Expected.empty() &&
      std::find(limits.Expected.begin(), limits.Expected.end(), value) == limits.Expected.end()) {
    return {Level::Red, Side::Unexpected, kNoBound};
  }
  if (value > limits.Red.High) return {Level::Red, Side::High, limits.Red.High};
  if (value < limits.Red.Low) return {Level::Red, Side::Low, limits.Red.Low};
  if (value > limits.Yellow.High) return {Level::Yellow, Side::High, limits.Yellow.High};
  if (value < limits.Yellow.Low) return {Level::Yellow, Side::Low, limits.Yellow.Low};
  return {};
}

std::string_view LevelName(Level level);  // "yellow", "red", "within"
std::string_view SideName(Side side);     // "low", "high", "unexpected"

}  // namespace kestrovan
