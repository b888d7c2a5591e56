/*
 * Converts between second counts since 1970 and civil dates, and writes the archive's ISO form.
 * FormatUtc splits a moment into a day and a time of day, CivilFromDays turns the day into a year,
 * month and day, and the digits are written by hand into the caller's string for years 0000 to
 * 9999, or by snprintf for any other year.
 */
#include "decoder/utc_time.h"

#include <cstdio>

namespace kestrovan {

namespace {

struct CivilDate {
  std::int64_t Year;
  unsigned Month;
  unsigned Day;
};

// After Howard Hinnant's well-known algorithm, as DaysFromCivil.
CivilDate CivilFromDays(std::int64_t z) {
  // Moves the day count to start on 0000-03-01, so each leap day falls at the end of its year.
  z += 719468;
  // A floor division: eras are 400 years of 146097 days, and negative day counts round down to the
  // earlier era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so January and February (mp 10 and 11) belong to the next
  // calendar year, which the return line adds.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

// Howard Hinnant's algorithm; valid for every year the archive can meet.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, as in CivilFromDays.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void FormatUtc(UtcSeconds time, std::string& text) {
  // Floors toward the earlier day: time -1 gives days -1 and second 86399, which formats as
  // 1969-12-31T23:59:59Z.
  std::int64_t days = time / kSecondsPerDay;
  std::int64_t second = time % kSecondsPerDay;
  if (second < 0) {
    second += kSecondsPerDay;
    --days;
  }
  const CivilDate date = CivilFromDays(days);
  const auto hour = static_cast<unsigned>(second / 3600);
  const auto minute = static_cast<unsigned>(second / 60 % 60);
  const auto sec = static_cast<unsigned>(second % 60);
  // A negative year or one of five digits does not fit the 20 fixed characters below.
  if (date.Year < 0 || date.Year > 9999) {
    char wide[40];
    std::snprintf(wide, sizeof wide, "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                  static_cast<long long>(date.Year), date.Month, date.Day, hour, minute, sec);
    text = wide;
    return;
  }
  // An import formats a time for every frame: digits by hand, not printf.
  const auto year = static_cast<unsigned>(date.Year);
  const auto digit = [](unsigned value) { return static_cast<char>('0' + value % 10); };
  // Keeps the string's capacity, so a reused buffer is not reallocated. digit keeps only the last
  // decimal digit: for 2026, 2026/100 is 20, which writes 0.
  text.resize(20);
  char* out = text.data();
  out[0] = digit(year / 1000);
  out[1] = digit(year / 100);
  out[2] = digit(year / 10);
  out[3] = digit(year);
  out[4] = '-';
  out[5] = digit(date.Month / 10);
  out[6] = digit(date.Month);
  out[7] = '-';
  out[8] = digit(date.Day / 10);
  out[9] = digit(date.Day);
  out[10] = 'T';
  out[11] = digit(hour / 10);
  out[12] = digit(hour);
  out[13] = ':';
  out[14] = digit(minute / 10);
  out[15] = digit(minute);
  out[16] = ':';
  out[17] = digit(sec / 10);
  out[18] = digit(sec);
  out[19] = 'Z';
}

std::string FormatUtc(UtcSeconds time) {
  std::string text;
  FormatUtc(time, text);
  return text;
}

}  // namespace kestrovan
