#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/utc_time.h"

namespace kestrovan {

// "2026-12-01 10:14", the moment to the minute (seconds dropped, not
// rounded), as the window's texts show receive times.
std::string FormatUtcMinute(UtcSeconds time);

// The receive time the archive keeps ("2026-12-01T10:14:00Z") read back.
std::optional<UtcSeconds> ParseArchiveUtc(std::string_view text);

// A moment a user types to go to: "2026-12-01 10:14", "2026-12-01 10:14:30",
// "2026-12-01T10:14Z", "2026-12-01" (its midnight), optionally ending in
// " UTC"; blanks around it are allowed. Always UTC; nothing else is guessed.
std::optional<UtcSeconds> ParseUtcMoment(std::string_view text);

// What the beginning of a line says about when it was written.
struct LineStart {
  enum class Kind { Nothing, DateTime, TimeOfDay };
  Kind What = Kind::Nothing;
  // DateTime: the moment; TimeOfDay: seconds since midnight.
  UtcSeconds Seconds = 0;
};

// Reads a date-time or a time of day at the very beginning of `line`:
//   2026-12-01T10:14:00Z, 2026-12-01 10:14:00, 2026-12-01T10:14:00.250,
//   2026-12-01T12:14:00+02:00 and 2026-12-01T11:14:00+0100 (taken back to
//   UTC), 2026-12-01 10:14 (no seconds), 10:14:00, 10:14:00.5Z, and any of
//   them in brackets ("[2026-12-01 10:14:00]").
// No zone means UTC; a fraction of a second is dropped; a moment outside the
// years 0000-9999 once taken to UTC is Nothing. What follows must
// not be a letter, a digit or a colon (it is usually a blank). Anything else is
// Nothing: no guessing.
LineStart ReadLineStart(std::string_view line);

// The first ISO 8601 date (YYYY-MM-DD, a real calendar day, not part of a
// longer number) anywhere in `text`, as days since 1970-01-01.
// `at`, when given, is set to where it begins.
std::optional<std::int64_t> FindIsoDate(std::string_view text, std::size_t* at = nullptr);

// A UTC time or date given on the command line ("2026-12-01",
// "2026-12-01T10:00:00Z", "2026-12-01 10:00:00"). `endOfDay` takes a bare
// date as its last second, for an upper limit that includes the day.
std::optional<UtcSeconds> ParseUtcLimit(std::string_view text, bool endOfDay);

// The receive times of one log's frames, line by line in log order:
// - a frame line that begins with a date-time was received then;
// - one that begins with a time of day takes the date of the last line above
//   it that holds an ISO date (a pass header such as
//   "# pass 1, AOS 2009-05-30 10:14:00 UTC"), and has no time without one;
// - a time of day is taken on the day that puts it nearest to the previous
//   frame's (or the dated line's own time): more than 12 hours earlier rolls
//   to the next date, so a pass across midnight stays in order, while a
//   clock stepped back by seconds or minutes stays on its day.
class ReceiveClock {
 public:
  // A line without a frame: its date, if it holds one, dates what follows.
  void OtherLine(std::string_view head);
  // A frame line's text before the marker: when that frame was received.
  std::optional<UtcSeconds> FrameLine(std::string_view head);

 private:
  void TakeDate(std::int64_t day);

  std::optional<std::int64_t> day_;            // days since 1970-01-01
  std::optional<std::int64_t> lastTimeOfDay_;  // the previous frame's, since the date was set
};

}  // namespace kestrovan
