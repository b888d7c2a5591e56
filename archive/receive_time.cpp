#include "archive/receive_time.h"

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

// HH:MM:SS at `pos` (with an optional fraction after it) as seconds since
// midnight; `end` is set past what was read. A leap second's 60 is allowed.
std::optional<std::int64_t> TimeAt(std::string_view s, std::size_t pos, std::size_t& end) {
  const int hour = Digits(s, pos, 2);
  if (hour < 0 || pos + 8 > s.size() || s[pos + 2] != ':' || s[pos + 5] != ':') return {};
  const int minute = Digits(s, pos + 3, 2);
  const int second = Digits(s, pos + 6, 2);
  if (hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return {};
  end = pos + 8;
  if (end + 1 < s.size() && s[end] == '.' && IsDigit(s[end + 1])) {
    ++end;
    while (end < s.size() && IsDigit(s[end])) ++end;
  }
  return hour * 3600 + minute * 60 + second;
}

// A zone after a time: "Z", "+HH:MM" or "-HH:MM" (nothing is UTC too). Sets
// `offset` to the seconds to subtract for UTC and moves `end` past it;
// false when what follows is neither a zone nor the end of the stamp.
bool ZoneAt(std::string_view s, std::size_t& end, std::int64_t& offset, bool offsetAllowed) {
  offset = 0;
  if (end < s.size() && s[end] == 'Z') {
    ++end;
  } else if (end < s.size() && (s[end] == '+' || s[end] == '-')) {
    // A time of day with an offset names no date to take it back to UTC on.
    if (!offsetAllowed) return false;
    const int hours = Digits(s, end + 1, 2);
    if (hours < 0 || hours > 23 || end + 6 > s.size() || s[end + 3] != ':') return false;
    const int minutes = Digits(s, end + 4, 2);
    if (minutes < 0 || minutes > 59) return false;
    offset = (s[end] == '+' ? 1 : -1) * (hours * 3600 + minutes * 60);
    end += 6;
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

LineStart ReadLineStart(std::string_view line) {
  LineStart start;
  std::size_t end = 0;
  std::int64_t offset = 0;
  if (const auto day = DateAt(line, 0)) {
    if (line.size() <= 10 || (line[10] != 'T' && line[10] != ' ')) return start;
    const auto time = TimeAt(line, 11, end);
    if (!time || !ZoneAt(line, end, offset, true)) return start;
    start.What = LineStart::Kind::DateTime;
    start.Seconds = *day * kSecondsPerDay + *time - offset;
  } else if (const auto time = TimeAt(line, 0, end)) {
    if (!ZoneAt(line, end, offset, false)) return start;
    start.What = LineStart::Kind::TimeOfDay;
    start.Seconds = *time;
  }
  return start;
}

std::optional<std::int64_t> FindIsoDate(std::string_view text) {
  for (std::size_t pos = 0; pos + 10 <= text.size(); ++pos) {
    if (pos > 0 && IsDigit(text[pos - 1])) continue;
    if (pos + 10 < text.size() && IsDigit(text[pos + 10])) continue;
    if (const auto day = DateAt(text, pos)) return day;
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
  if (const auto day = FindIsoDate(head)) TakeDate(*day);
}

std::optional<UtcSeconds> ReceiveClock::FrameLine(std::string_view head) {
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
      if (lastTimeOfDay_ && start.Seconds < *lastTimeOfDay_) ++*day_;
      lastTimeOfDay_ = start.Seconds;
      return *day_ * kSecondsPerDay + start.Seconds;
    case LineStart::Kind::Nothing:
      OtherLine(head);
      return {};
  }
  return {};
}

}  // namespace kestrovan
