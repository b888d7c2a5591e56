// Receive times read from a log's lines: the pure parts, by tables.
#include "decoder/receive_time.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoder/utc_time.h"

namespace kestrovan {
namespace {

// Each row gives a line, the kind ReadLineStart must report and the time it must give. The
// accepted forms are: T or blank between date and time; fractions dropped, not rounded
// (10:14:00.999 gives 10:14:00); extended and basic offsets turned into UTC; brackets closed by a
// blank; and minutes-only stamps with seconds taken as zero. A stamp that is not at the first
// character, is no real time, runs straight into more text, or lands outside years 0000 to 9999
// after its offset gives Nothing.
TEST(ReceiveTime, LineStartForms) {
  using Kind = LineStart::Kind;
  // An empty expected text appears only with Nothing, and the loop never reads Seconds for those
  // rows.
  struct Case {
    const char* line;
    Kind kind;
    const char* expected;  // DateTime: the UTC time; TimeOfDay: HH:MM:SS
  };
  // Worked offsets: "-01:00" on 2026-12-31T23:30:00 adds an hour, crossing into
  // 2027-01-01T00:30:00Z. "-0130" on 01:02:03 adds 1 h 30 min for 02:32:03. The same "-01:00" on
  // 9999-12-31 would reach year 10000, so that row gives Nothing.
  const Case cases[] = {
      {"2026-12-01T10:14:00Z kestrovan.org", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"2026-12-01 10:14:00 kestrovan.org", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"2026-12-01T10:14:00.999Z kestrovan.org", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"2026-12-01 10:14:00.5 RX> kestrovan.org", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"2026-12-01T12:14:00+02:00 kestrovan.org", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"2026-12-31T23:30:00-01:00 x", Kind::DateTime, "2027-01-01T00:30:00Z"},
      {"2024-02-29T00:00:00Z", Kind::DateTime, "2024-02-29T00:00:00Z"},
      {"2026-12-01T10:14:00Z", Kind::DateTime, "2026-12-01T10:14:00Z"},
      {"10:14:00 kestrovan.org", Kind::TimeOfDay, "10:14:00"},
      {"10:14:00.25Z kestrovan.org", Kind::TimeOfDay, "10:14:00"},
      {"23:59:59", Kind::TimeOfDay, "23:59:59"},
      // As operators' loggers write them: in brackets, a basic offset, no seconds.
      {"[2026-12-04 01:02:03] kestrovan.org", Kind::DateTime, "2026-12-04T01:02:03Z"},
      {"[10:14:00] kestrovan.org", Kind::TimeOfDay, "10:14:00"},
      {"2026-12-03T01:02:03+0100 kestrovan.org", Kind::DateTime, "2026-12-03T00:02:03Z"},
      {"2026-12-03T01:02:03-0130", Kind::DateTime, "2026-12-03T02:32:03Z"},
      {"2026-12-03 10:00 kestrovan.org", Kind::DateTime, "2026-12-03T10:00:00Z"},
      {"2026-12-01T10:14Z", Kind::DateTime, "2026-12-01T10:14:00Z"},
      // The years the archive can write, and no further.
      {"0000-01-01T00:00:00Z", Kind::DateTime, "0000-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59Z", Kind::DateTime, "9999-12-31T23:59:59Z"},
      {"9999-12-31T23:30:00-01:00 x", Kind::Nothing, ""},
      {"0000-01-01T00:30:00+01:00 x", Kind::Nothing, ""},
      {"[2026-12-04 01:02:03 kestrovan.org", Kind::Nothing, ""},
      {"[2026-12-04 01:02:03]x", Kind::Nothing, ""},
      {"10:14 kestrovan.org", Kind::Nothing, ""},
      {"2026-12-03T01:02:03+01 x", Kind::Nothing, ""},
      // Not at the very beginning, not a real time, or running on: nothing.
      {" 2026-12-01T10:14:00Z kestrovan.org", Kind::Nothing, ""},
      {"RX 10:14:00 kestrovan.org", Kind::Nothing, ""},
      {"2026-12-01 kestrovan.org", Kind::Nothing, ""},
      {"2026-13-01T10:14:00Z", Kind::Nothing, ""},
      {"2023-02-29T10:14:00Z", Kind::Nothing, ""},
      {"2026-12-01T24:00:00Z", Kind::Nothing, ""},
      {"2026-12-01T10:60:00Z", Kind::Nothing, ""},
      {"2026-12-01T10:14:00ZULU", Kind::Nothing, ""},
      {"10:14:001 kestrovan.org", Kind::Nothing, ""},
      {"10:14:00:05 kestrovan.org", Kind::Nothing, ""},
      {"10:14:00+02:00 kestrovan.org", Kind::Nothing, ""},
      {"1:14:00 kestrovan.org", Kind::Nothing, ""},
      {"", Kind::Nothing, ""},
  };
  for (const Case& c : cases) {
    const LineStart start = ReadLineStart(c.line);
    // Streaming the line makes a failing row name itself among the many rows.
    EXPECT_EQ(start.What, c.kind) << c.line;
    if (c.kind == Kind::DateTime) {
      // A DateTime is compared in full, date included, as FormatUtc writes it.
      EXPECT_EQ(FormatUtc(start.Seconds), c.expected) << c.line;
    }
    if (c.kind == Kind::TimeOfDay) {
      // A time of day carries no date of its own, so only characters 11 to 18 are compared, the
      // HH:MM:SS that follows "YYYY-MM-DDT".
      EXPECT_EQ(FormatUtc(start.Seconds).substr(11, 8), c.expected) << c.line;
    }
  }
}

// FindIsoDate takes the first valid YYYY-MM-DD anywhere in the text. Letters next to it do not
// stop it, but a digit on either side does, as in "12009-05-30" or "2009-05-301". An impossible
// day such as 2009-02-30 gives nothing.
TEST(ReceiveTime, FindsTheFirstRealDateAnywhereInALine) {
  const std::pair<const char*, const char*> cases[] = {
      {"# pass 1, AOS 2009-05-30 10:14:00 UTC", "2009-05-30"},
      {"AOS 2009-05-30, LOS 2009-05-31", "2009-05-30"},
      {"x2009-05-30y", "2009-05-30"},
      {"serial 12009-05-30", ""},  // part of a longer number
      {"2009-05-301", ""},
      {"2009-02-30 is no day", ""},
      {"12:00:00 only a time", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    const auto day = FindIsoDate(text);
    // FindIsoDate returns a day count, so it is scaled by kSecondsPerDay before formatting and
    // only the date part is kept. An empty result maps to "", which matches the rows with no date.
    EXPECT_EQ(day ? FormatUtc(*day * kSecondsPerDay).substr(0, 10) : "", expected) << text;
  }
}

// ParseUtcLimit turns a bare date into the first second of that day, or the last second (23:59:59)
// when endOfDay is set. A full date-time is used as written whatever endOfDay says. Unlike a line
// start, a limit without seconds, with a trailing blank or with a one-digit day is refused.
TEST(ReceiveTime, CommandLineLimits) {
  struct Case {
    const char* text;
    bool endOfDay;
    const char* expected;  // "" = refused
  };
  const Case cases[] = {
      {"2026-12-01", false, "2026-12-01T00:00:00Z"},
      {"2026-12-01", true, "2026-12-01T23:59:59Z"},
      {"2026-12-01T10:00:00Z", false, "2026-12-01T10:00:00Z"},
      {"2026-12-01T10:00:00Z", true, "2026-12-01T10:00:00Z"},
      {"2026-12-01 10:00:00", false, "2026-12-01T10:00:00Z"},
      {"2026-12-01T10:00:00 ", false, ""},
      {"2026-12-01T10:00", false, ""},
      {"yesterday", false, ""},
      {"2026-12-1", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    const auto time = ParseUtcLimit(c.text, c.endOfDay);
    // A refusal maps to "", so it compares equal to the rows marked as refused.
    EXPECT_EQ(time ? FormatUtc(*time) : "", c.expected) << c.text;
  }
}

// A small log, line by line: frame lines are those holding the marker, and
// each gets the receive time listed (or none).
struct LogCase {
  const char* name;
  std::vector<std::string> lines;
  // These entries line up with the frame lines in order; lines without the marker add none.
  std::vector<std::string> expected;  // one per frame line; "" = no time
};

// Each line is split at its first marker. Lines without one only feed the clock through OtherLine,
// and each frame line adds one entry: its receive time, or "" when the clock gives none.
std::vector<std::string> ReceiveTimes(const std::vector<std::string>& lines) {
  // One clock serves the whole log, so a date seen on one line carries into the lines after it; a
  // fresh clock starts with no date.
  ReceiveClock clock;
  std::vector<std::string> times;
  for (const std::string& line : lines) {
    const auto marker = line.find("kestrovan.org ");
    if (marker == std::string::npos) {
      clock.OtherLine(line);
      continue;
    }
    // Only the text before the marker is handed over, so the frame's own characters are never read
    // as a time.
    const auto time = clock.FrameLine(std::string_view(line).substr(0, marker));
    times.push_back(time ? FormatUtc(*time) : "");
  }
  return times;
}

// A time of day needs a date from an earlier line. That date can come from a pass header, a full
// stamp (by its UTC date, so 00:30+02:00 dates the next line on the day before), or a date in a
// frame line's text before the marker. A header's own time also counts for the roll-over, so
// 23:59:58 followed by 00:00:03 moves to the next day.
TEST(ReceiveTime, SmallLogsWithTimestamps) {
  const LogCase cases[] = {
      {"date-times on every line",
       {"2026-12-01T10:14:00Z kestrovan.org A", "2026-12-01 10:14:10 kestrovan.org B"},
       {"2026-12-01T10:14:00Z", "2026-12-01T10:14:10Z"}},
      {"times of day under a pass header",
       {"# pass 1, AOS 2009-05-30 10:14:00 UTC", "10:14:05 kestrovan.org A",
        "10:14:15 kestrovan.org B"},
       {"2009-05-30T10:14:05Z", "2009-05-30T10:14:15Z"}},
      {"times of day without any date",
       {"10:14:05 kestrovan.org A", "# no date here", "10:14:15 kestrovan.org B"},
       {"", ""}},
      {"a pass across midnight rolls to the next date",
       {"# AOS 2026-12-31", "23:59:50 kestrovan.org A", "00:00:05 kestrovan.org B",
        "00:00:15 kestrovan.org C"},
       {"2026-12-31T23:59:50Z", "2027-01-01T00:00:05Z", "2027-01-01T00:00:15Z"}},
      {"a new pass header starts its own day",
       {"# pass 1 2026-12-01", "23:00:00 kestrovan.org A", "# pass 2 2026-12-02",
        "01:00:00 kestrovan.org B"},
       {"2026-12-01T23:00:00Z", "2026-12-02T01:00:00Z"}},
      {"a full stamp dates the times of day after it",
       {"2026-12-01T23:59:59Z kestrovan.org A", "00:00:09 kestrovan.org B"},
       {"2026-12-01T23:59:59Z", "2026-12-02T00:00:09Z"}},
      {"a frame line without a stamp has none, and counts for no roll",
       {"# 2026-12-01", "12:00:00 kestrovan.org A", "kestrovan.org B", "12:00:10 kestrovan.org C"},
       {"2026-12-01T12:00:00Z", "", "2026-12-01T12:00:10Z"}},
      {"the same second twice does not roll",
       {"# 2026-12-01", "12:00:00.9 kestrovan.org A", "12:00:00.1 kestrovan.org B"},
       {"2026-12-01T12:00:00Z", "2026-12-01T12:00:00Z"}},
      {"the date line's own time counts for the roll-over",
       {"# pass 10, AOS 2026-12-02 23:59:58 UTC", "00:00:03 kestrovan.org A",
        "00:00:13 kestrovan.org B"},
       {"2026-12-03T00:00:03Z", "2026-12-03T00:00:13Z"}},
      {"a frame after the date line's time stays on its date",
       {"# pass 11, AOS 2026-12-02 10:00:00 UTC", "10:00:03 kestrovan.org A"},
       {"2026-12-02T10:00:03Z"}},
      {"an offset's frame line dates the times of day after it by its UTC date",
       {"2026-12-02T00:30:00+02:00 kestrovan.org A", "22:40:00 kestrovan.org B"},
       {"2026-12-01T22:30:00Z", "2026-12-01T22:40:00Z"}},
      {"a date in a frame line's text before the marker dates later lines",
       {"RX 2026-12-05 kestrovan.org A", "08:00:00 kestrovan.org B"},
       {"", "2026-12-05T08:00:00Z"}},
  };
  // The name of the case is streamed, so a failure shows which log went wrong.
  for (const LogCase& c : cases) EXPECT_EQ(ReceiveTimes(c.lines), c.expected) << c.name;
}

// A time of day is taken on the day nearest the time before it: a clock
// corrected back, or two decoders writing one log, must not move the rest of
// the log a day on (in the archive for good, and in the pass table as a pass
// a day later).
TEST(ReceiveTime, TimesOfDayStayNearTheTimeBefore) {
  // The day chosen for a time of day is the one that puts it nearest the previous time. After
  // 23:00:00, 12:00:00 is 11 h back, so it stays on the same day. 10:59:59 is 12 h 0 min 1 s back
  // but 11 h 59 min 59 s ahead, so it goes to the next day. A leap second 23:59:60 counts as the
  // next day's 00:00:00. A roll past 9999-12-31, or back before 0000-01-01, gives no time.
  const LogCase cases[] = {
      {"1 s back stays on its day",
       {"# 2026-12-01", "10:14:20 kestrovan.org A", "10:14:19 kestrovan.org B",
        "10:14:30 kestrovan.org C"},
       {"2026-12-01T10:14:20Z", "2026-12-01T10:14:19Z", "2026-12-01T10:14:30Z"}},
      {"10 min back stays on its day",
       {"# 2026-12-01", "10:14:20 kestrovan.org A", "10:04:20 kestrovan.org B"},
       {"2026-12-01T10:14:20Z", "2026-12-01T10:04:20Z"}},
      {"11 h back stays on its day",
       {"# 2026-12-01", "23:00:00 kestrovan.org A", "12:00:00 kestrovan.org B"},
       {"2026-12-01T23:00:00Z", "2026-12-01T12:00:00Z"}},
      {"more than 12 h back is past midnight",
       {"# 2026-12-01", "23:00:00 kestrovan.org A", "10:59:59 kestrovan.org B"},
       {"2026-12-01T23:00:00Z", "2026-12-02T10:59:59Z"}},
      {"23:59:59 then 00:00:01 is the next day",
       {"# 2026-12-01", "23:59:59 kestrovan.org A", "00:00:01 kestrovan.org B"},
       {"2026-12-01T23:59:59Z", "2026-12-02T00:00:01Z"}},
      {"a step back over midnight returns to the day before",
       {"# 2026-12-01", "23:59:58 kestrovan.org A", "00:00:01 kestrovan.org B",
        "23:59:59 kestrovan.org C", "00:00:02 kestrovan.org D"},
       {"2026-12-01T23:59:58Z", "2026-12-02T00:00:01Z", "2026-12-01T23:59:59Z",
        "2026-12-02T00:00:02Z"}},
      {"a date line between sets the day afresh",
       {"# 2026-12-01", "10:14:20 kestrovan.org A", "# 2026-12-05", "10:14:19 kestrovan.org B"},
       {"2026-12-01T10:14:20Z", "2026-12-05T10:14:19Z"}},
      {"a first line before any date has no time, and sets no day",
       {"10:14:20 kestrovan.org A", "# 2026-12-01", "10:14:19 kestrovan.org B"},
       {"", "2026-12-01T10:14:19Z"}},
      {"a leap second is the next day's first second",
       {"2026-12-31T23:59:60Z kestrovan.org A", "# 2026-12-31", "23:59:59 kestrovan.org B",
        "23:59:60 kestrovan.org C", "00:00:01 kestrovan.org D"},
       {"2027-01-01T00:00:00Z", "2026-12-31T23:59:59Z", "2027-01-01T00:00:00Z",
        "2027-01-01T00:00:01Z"}},
      {"a time of day rolled past the years the archive writes has no time",
       {"9999-12-31T23:59:59Z kestrovan.org A", "00:00:01 kestrovan.org B",
        "0000-01-01T00:00:01Z kestrovan.org C", "23:59:59 kestrovan.org D"},
       {"9999-12-31T23:59:59Z", "", "0000-01-01T00:00:01Z", ""}},
      {"a step back behind the date line's own time stays on its date",
       {"# pass 3, AOS 2026-12-02 10:00:00 UTC", "09:59:59 kestrovan.org A"},
       {"2026-12-02T09:59:59Z"}},
  };
  for (const LogCase& c : cases) EXPECT_EQ(ReceiveTimes(c.lines), c.expected) << c.name;
}

// The one form times are written in, at the ends of the years four digits
// hold, before 1970, and beyond (where the year takes what it needs); the
// form that fills a reused string writes the same over a longer text.
TEST(ReceiveTime, FormatUtcEdges) {
  // Times before 1970 come from negative seconds. A year past 9999 is written with all its digits,
  // and year -1 takes its sign inside four characters as "-001".
  const std::pair<UtcSeconds, const char*> cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {1796119445, "2026-12-01T10:04:05Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {DaysFromCivil(0, 1, 1) * kSecondsPerDay, "0000-01-01T00:00:00Z"},
      {DaysFromCivil(9999, 12, 31) * kSecondsPerDay + 86399, "9999-12-31T23:59:59Z"},
      {DaysFromCivil(10000, 1, 1) * kSecondsPerDay + 61, "10000-01-01T00:01:01Z"},
      {DaysFromCivil(-1, 12, 31) * kSecondsPerDay, "-001-12-31T00:00:00Z"},
  };
  // The reused string starts longer than any expected time, so a pass proves that the two-argument
  // form replaces all of it rather than overwriting only its start.
  std::string reused = "a longer text than any time, left from before";
  for (const auto& [time, expected] : cases) {
    EXPECT_EQ(FormatUtc(time), expected) << time;
    FormatUtc(time, reused);
    EXPECT_EQ(reused, expected) << time;
  }
}

}  // namespace
}  // namespace kestrovan
