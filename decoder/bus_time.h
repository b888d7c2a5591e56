#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decoder/frame.h"

namespace kestrovan {

// n in decimal, with a leading "0" below 10.
std::string TwoDigits(std::int32_t n);

// The frame's on-board time as days, hours, minutes and seconds:
// "00d 00:01:00"; days of three digits are written in full.
std::string FormatBusTime(std::int32_t busTime);
// The same, appended to `out` in place.
void AppendBusTime(std::string& out, std::int32_t busTime);
// The longest BusTime text, for any 32-bit count.
inline constexpr std::size_t kMaxBusTimeLength = 52;
// The same, written at `out` (room for kMaxBusTimeLength bytes); returns its end.
char* WriteBusTime(char* out, std::int32_t busTime);
inline std::string FormatBusTime(const FrameRecord& frame) {
  return FormatBusTime(frame.BusTime);
}

}  // namespace kestrovan
