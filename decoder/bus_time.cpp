#include "decoder/bus_time.h"

namespace kestrovan {

std::string TwoDigits(std::int32_t n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string FormatBusTime(std::int32_t busTime) {
  // BusTime is a 24-bit count, never negative, so integer division is exact.
  const std::int32_t days = busTime / 86400;
  const std::int32_t hours = (busTime - days * 86400) / 3600;
  const std::int32_t minutes = (busTime - days * 86400 - hours * 3600) / 60;
  const std::int32_t seconds = busTime - days * 86400 - hours * 3600 - minutes * 60;
  return TwoDigits(days) + "d " + TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" +
         TwoDigits(seconds);
}

}  // namespace kestrovan
