/*
 * Formats an on-board second count as days, hours, minutes and seconds, each field at least two
 * digits wide. WriteBusTime writes the text into a caller's buffer and returns its end;
 * AppendBusTime and FormatBusTime wrap it with a stack buffer of kMaxBusTimeLength bytes.
 */
#include "decoder/bus_time.h"

#include <charconv>
#include <cstring>

namespace kestrovan {

namespace {

// n in decimal, with a leading "0" below 10; at most 12 bytes.
char* WriteTwoDigits(char* out, std::int32_t n) {
  // Values 0..99, the usual case for every field, are written digit by digit without calling
  // to_chars.
  if (n >= 0 && n < 100) {
    *out++ = static_cast<char>('0' + n / 10);
    *out++ = static_cast<char>('0' + n % 10);
    return out;
  }
  // Only values from 100 up and negative values reach to_chars; at or above 100 no padding
  // applies.
  if (n < 10) *out++ = '0';
  return std::to_chars(out, out + 11, n).ptr;
}

}  // namespace

std::string TwoDigits(std::int32_t n) {
  char text[12];
  return std::string(text, WriteTwoDigits(text, n));
}

char* WriteBusTime(char* out, std::int32_t busTime) {
  // BusTime is a 24-bit count, never negative, so integer division is exact.
  const std::int32_t days = busTime / 86400;
  // For example, 90061 gives 1 day, 1 hour, 1 minute and 1 second: "01d 01:01:01".
  const std::int32_t hours = (busTime - days * 86400) / 3600;
  const std::int32_t minutes = (busTime - days * 86400 - hours * 3600) / 60;
  const std::int32_t seconds = busTime - days * 86400 - hours * 3600 - minutes * 60;
  out = WriteTwoDigits(out, days);
  std::memcpy(out, "d ", 2);
  // The pointer moves past the two bytes "d " that memcpy wrote.
  out = WriteTwoDigits(out + 2, hours);
  *out++ = ':';
  out = WriteTwoDigits(out, minutes);
  *out++ = ':';
  return WriteTwoDigits(out, seconds);
}

void AppendBusTime(std::string& out, std::int32_t busTime) {
  char text[kMaxBusTimeLength];
  out.append(text, WriteBusTime(text, busTime));
}

std::string FormatBusTime(std::int32_t busTime) {
  std::string text;
  AppendBusTime(text, busTime);
  return text;
}

}  // namespace kestrovan
