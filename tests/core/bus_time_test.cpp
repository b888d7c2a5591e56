/*
 * Checks that FormatBusTime splits a count of seconds into days and a zero-padded hh:mm:ss, and
 * that TwoDigits pads only below ten.
 */
#include "decoder/bus_time.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

TEST(FormatBusTime, DaysHoursMinutesSeconds) {
  // For example, 1203350 s is 13 days (1123200 s), then 80150 s, which is 22 h 15 min 50 s.
  // 16777215 gives 194d 04:20:15.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "00d 00:00:00"},       {60, "00d 00:01:00"},        {59, "00d 00:00:59"},
      {3600, "00d 01:00:00"},    {86399, "00d 23:59:59"},     {86400, "01d 00:00:00"},
      {1203350, "13d 22:15:50"}, {16777215, "194d 04:20:15"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatBusTime(seconds), text) << seconds;
}

TEST(TwoDigits, PadsBelowTen) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(10), "10");
  // Three digits are kept whole, as the days of 194d need.
  EXPECT_EQ(TwoDigits(194), "194");
}

}  // namespace
}  // namespace kestrovan
