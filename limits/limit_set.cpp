#include "limits/limit_set.h"

#include <algorithm>

namespace kestrovan {

namespace {

// Comparisons with a NaN bound are false: an open side is never crossed.
bool Below(double value, double bound) {
  return value < bound;
}
bool Above(double value, double bound) {
  return value > bound;
}

}  // namespace

Verdict Judge(const ChannelLimits& limits, double value) {
  if (!limits.Expected.empty() &&
      std::find(limits.Expected.begin(), limits.Expected.end(), value) == limits.Expected.end()) {
    return {Level::Red, Side::Unexpected, kNoBound};
  }
  if (Above(value, limits.Red.High)) return {Level::Red, Side::High, limits.Red.High};
  if (Below(value, limits.Red.Low)) return {Level::Red, Side::Low, limits.Red.Low};
  if (Above(value, limits.Yellow.High)) return {Level::Yellow, Side::High, limits.Yellow.High};
  if (Below(value, limits.Yellow.Low)) return {Level::Yellow, Side::Low, limits.Yellow.Low};
  return {};
}

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Yellow:
      return "yellow";
    case Level::Red:
      return "red";
    case Level::Within:
      break;
  }
  return "within";
}

std::string_view SideName(Side side) {
  switch (side) {
    case Side::Low:
      return "low";
    case Side::High:
      return "high";
    case Side::Unexpected:
      break;
  }
  return "unexpected";
}

}  // namespace kestrovan
