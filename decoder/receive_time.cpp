#include "decoder/receive_time.h"

namespace kestrovan {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLeapYear(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads `count` digits at `pos` as a number, or -1.
int Digits(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return -1;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!IsDigit(s[i])) return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// YYYY-MM-DD at `pos` as days since 1970-01-01.
std::optional<std::int64_t> DateAt(std::string_view s, std::size_t pos) {
  const int year = Digits(s, pos, 4);
  if (year < 0 || pos + 10 > s.size() || s[pos + 4] != '-' || s[pos + 7] != '-') return {};
  const int month = Digits(s, pos + 5, 2);
  const int day = Digits(s, pos + 8, 2);
  if (month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month))) {
    return {};
  }
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

// HH:MM:SS at `pos` (with an optional fraction after it; with
// `secondsOptional`, HH:MM too) as seconds since midnight; `end` is set past what was read. A leap
// second's 60 is allowed.
std::optional<std::int64_t> TimeAt(std::string_view s, std::size_t pos, std::size_t& end,
                                   bool secondsOptional = false) {
  const int hour = Digits(s, pos, 2);
  if (hour < 0 || pos + 5 > s.size() || s[pos + 2] != ':') return {};
  const int minute = Digits(s, pos + 3, 2);
  if (hour > 23 || minute < 0 || minute > 59) return {};
  // HH:MM alone, as some loggers write under a date ("2026-12-03 10:00").
  if (secondsOptional && (pos + 5 == s.size() || s[pos + 5] != ':')) {
    end = pos + 5;
    return hour * 3600 + minute * 60;
  }
  if (pos + 8 > s.size() || s[pos + 5] != ':') return {};
  const int second = Digits(s, pos + 6, 2);
  if (second < 0 || second > 60) return {};
  end = pos + 8;
  if (end + 1 < s.size() && s[end] == '.' && IsDigit(s[end + 1])) {
    ++end;
    while (end < s.size() && IsDigit(s[end])) ++end;
  }
  return hour * 3600 + minute * 60 + second;
}

// A zone after a time: "Z", "+HH:MM", "-HH:MM", "+HHMM" or "-HHMM" (nothing
// is UTC too). Sets
// `offset` to the seconds to subtract for UTC and moves `end` past it;
// false when what follows is neither a zone nor the end of the stamp.
bool ZoneAt(std::string_view s, std::size_t& end, std::int64_t& offset, bool offsetAllowed) {
  offset = 0;
  if (end < s.size() && s[end] == 'Z') {
    ++end;
  } else if (end < s.size() && (s[end] == '+' || s[end] == '-')) {
    // A time of day with an offset names no date to take it back to UTC on.
    if (!offsetAllowed) return false;
    // +HH:MM (extended) or +HHMM (basic).
    const int hours = Digits(s, end + 1, 2);
    const bool extended = end + 3 < s.size() && s[end + 3] == ':';
    const int minutes = Digits(s, end + (extended ? 4 : 3), 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return false;
    offset = (s[end] == '+' ? 1 : -1) * (hours * 3600 + minutes * 60);
    end += extended ? 6 : 5;
  }
  return end == s.size() || (!IsLetterOrDigit(s[end]) && s[end] != ':');
}

}  // namespace

std::string FormatUtcMinute(UtcSeconds time) {
  // The archive's form, cut after the minute and with a blank for the T.
  std::string text = FormatUtc(time).substr(0, 16);
  text[10] = ' ';
  return text;
}

std::optional<UtcSeconds> ParseArchiveUtc(std::string_view text) {
  const LineStart start = ReadLineStart(text);
  if (start.What != LineStart::Kind::DateTime) return {};
  return start.Seconds;
}

std::optional<UtcSeconds> ParseUtcMoment(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > 4 && text.substr(text.size() - 4) == " UTC")
    text.remove_suffix(4);
  else if (!text.empty() && text.back() == 'Z')
    text.remove_suffix(1);
  const auto day = DateAt(text, 0);
  if (!day) return {};
  if (text.size() == 10) return *day * kSecondsPerDay;
  if (text[10] != ' ' && text[10] != 'T') return {};
  const int hour = Digits(text, 11, 2);
  const int minute = Digits(text, 14, 2);
  if (text.size() < 16 || text[13] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return {};
  }
  int second = 0;
  if (text.size() == 19 && text[16] == ':') {
    second = Digits(text, 17, 2);
    if (second < 0 || second > 59) return {};
  } else if (text.size() != 16) {
    return {};
  }
  return *day * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

namespace {

// The archive writes years 0000 to 9999 only: a moment outside them after
// its offset is no receive time.
constexpr UtcSeconds kFirstMoment = -62167219200;    // 0000-01-01T00:00:00Z
constexpr UtcSeconds kEndOfYear9999 = 253402300800;  // 10000-01-01T00:00:00Z

// The stamp at the very beginning of `line`; `end` is set past it.
LineStart StampAt(std::string_view line, std::size_t& end) {
  LineStart start;
  std::int64_t offset = 0;
  if (const auto day = DateAt(line, 0)) {
    if (line.size() <= 10 || (line[10] != 'T' && line[10] != ' ')) return start;
    const auto time = TimeAt(line, 11, end, true);
    if (!time || !ZoneAt(line, end, offset, true)) return start;
    const UtcSeconds seconds = *day * kSecondsPerDay + *time - offset;
    if (seconds < kFirstMoment || seconds >= kEndOfYear9999) return start;
    start.What = LineStart::Kind::DateTime;
    start.Seconds = seconds;
  } else if (const auto time = TimeAt(line, 0, end)) {
    if (!ZoneAt(line, end, offset, false)) return start;
    start.What = LineStart::Kind::TimeOfDay;
    start.Seconds = *time;
  }
  return start;
}

}  // namespace

LineStart ReadLineStart(std::string_view line) {
  std::size_t end = 0;
  // "[2026-12-04 01:02:03] kestrovan.org ...": a stamp in brackets.
  if (!line.empty() && line.front() == '[') {
    const LineStart start = StampAt(line.substr(1), end);
    const std::size_t after = end + 2;  // past the bracket
    if (after > line.size() || line[after - 1] != ']') return {};
    if (after < line.size() && (IsLetterOrDigit(line[after]) || line[after] == ':')) return {};
    return start;
  }
  return StampAt(line, end);
}

std::optional<std::int64_t> FindIsoDate(std::string_view text, std::size_t* at) {
  for (std::size_t pos = 0; pos + 10 <= text.size(); ++pos) {
    if (pos > 0 && IsDigit(text[pos - 1])) continue;
    if (pos + 10 < text.size() && IsDigit(text[pos + 10])) continue;
    if (const auto day = DateAt(text, pos)) {
      if (at != nullptr) *at = pos;
      return day;
    }
  }
  return {};
}

std::optional<UtcSeconds> ParseUtcLimit(std::string_view text, bool endOfDay) {
  if (text.size() == 10) {
    const auto day = DateAt(text, 0);
    if (!day) return {};
    return *day * kSecondsPerDay + (endOfDay ? kSecondsPerDay - 1 : 0);
  }
  const LineStart start = ReadLineStart(text);
  if (start.What != LineStart::Kind::DateTime) return {};
  // The whole text must be the stamp: nothing may follow it.
  std::size_t end = 0;
  std::int64_t offset = 0;
  TimeAt(text, 11, end);
  if (!ZoneAt(text, end, offset, true) || end != text.size()) return {};
  return start.Seconds;
}

void ReceiveClock::TakeDate(std::int64_t day) {
  day_ = day;
  lastTimeOfDay_.reset();
}

void ReceiveClock::OtherLine(std::string_view head) {
  std::size_t at = 0;
  const auto day = FindIsoDate(head, &at);
  if (!day) return;
  TakeDate(*day);
  // Its own time of day, if it has one ("AOS 2026-12-02 23:59:58 UTC"),
  // counts for the roll-over: a frame at 00:00:03 after it is next day's.
  std::size_t end = 0;
  if (at + 11 < head.size() && (head[at + 10] == ' ' || head[at + 10] == 'T')) {
    if (const auto time = TimeAt(head, at + 11, end)) lastTimeOfDay_ = *time;
  }
}

std::optional<UtcSeconds> ReceiveClock::FrameLine(std::string_view head) {
  // Most loggers write the frame alone on its line, or after a stamp that
  // begins with a digit: a line that starts otherwise and is too short for a
  // date says nothing, at no cost.
  if (head.size() < 10 && (head.empty() || !(IsDigit(head.front()) || head.front() == '['))) {
    return {};
  }
  const LineStart start = ReadLineStart(head);
  switch (start.What) {
    case LineStart::Kind::DateTime: {
      std::int64_t day = start.Seconds / kSecondsPerDay;
      std::int64_t timeOfDay = start.Seconds % kSecondsPerDay;
      if (timeOfDay < 0) {
        timeOfDay += kSecondsPerDay;
        --day;
      }
      TakeDate(day);
      lastTimeOfDay_ = timeOfDay;
      return start.Seconds;
    }
    case LineStart::Kind::TimeOfDay:
      if (!day_) return {};
      // The day that puts it nearest to the time before: only a step of
      // more than half a day back is a midnight passed (a clock corrected
      // by a second, or two decoders writing one log, stay on their day),
      // and one of more than half a day forward is a midnight stepped back
      // over.
      if (lastTimeOfDay_) {
        const std::int64_t step = start.Seconds - *lastTimeOfDay_;
        if (step < -kSecondsPerDay / 2) ++*day_;
        if (step > kSecondsPerDay / 2) --*day_;
      }
      lastTimeOfDay_ = start.Seconds;
      // Rolled past the years the archive writes: no time, as for a stamp.
      if (const UtcSeconds time = *day_ * kSecondsPerDay + start.Seconds;
          time >= kFirstMoment && time < kEndOfYear9999) {
        return time;
      }
      return {};
    case LineStart::Kind::Nothing:
      OtherLine(head);
      return {};
  }
  return {};
}

}  // namespace kestrovan
