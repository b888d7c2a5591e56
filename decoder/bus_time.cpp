#include "decoder/bus_time.h"

#include <charconv>

namespace kestrovan {

namespace {

void AppendTwoDigits(std::string& out, std::int32_t n) {
  if (n < 10) out += '0';
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

std::string TwoDigits(std::int32_t n) {
  std::string text;
  AppendTwoDigits(text, n);
  return text;
}

void AppendBusTime(std::string& out, std::int32_t busTime) {
  // BusTime is a 24-bit count, never negative, so integer division is exact.
  const std::int32_t days = busTime / 86400;
  const std::int32_t hours = (busTime - days * 86400) / 3600;
  const std::int32_t minutes = (busTime - days * 86400 - hours * 3600) / 60;
  const std::int32_t seconds = busTime - days * 86400 - hours * 3600 - minutes * 60;
  AppendTwoDigits(out, days);
  out += "d ";
  AppendTwoDigits(out, hours);
  out += ':';
  AppendTwoDigits(out, minutes);
  out += ':';
  AppendTwoDigits(out, seconds);
}

std::string FormatBusTime(std::int32_t busTime) {
  std::string text;
  AppendBusTime(text, busTime);
  return text;
}

}  // namespace kestrovan
