#pragma once

#include <cstdint>
#include <string>

namespace kestrovan {

// A moment in UTC, in whole seconds since 1970-01-01T00:00:00Z.
using UtcSeconds = std::int64_t;
inline constexpr std::int64_t kSecondsPerDay = 86400;

// "2026-12-01T10:14:00Z", the one form the archive and the CSV write.
std::string FormatUtc(UtcSeconds time);
// The same into `text`, whose buffer is reused: no allocation a frame.
void FormatUtc(UtcSeconds time, std::string& text);

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace kestrovan
