#include "ui/chart/chart_ticks.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "decoder/bus_time.h"

namespace kestrovan::ui {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;

// Round stretches of the clock, up to a day; beyond, days by 1, 2, 5 x 10^n.
constexpr std::array<double, 20> kClockSteps = {
    1,        2,           5,           10,           15,           30,
    kMinute,  2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour,    2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay,
    2 * kDay, 5 * kDay};

// Room per time label ("123d 22:15:40" and a gap).
constexpr int kPixelsPerTimeLabel = 100;
// Room per receive-time label ("12-01 10:14:05" and a gap).
constexpr int kPixelsPerDateTimeLabel = 110;

// The fixed receive-time steps, up to a week; months and years beyond.
constexpr std::array<double, 19> kDateTimeSteps = {
    1,           5,           10,           15,           30,           kMinute,
    2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, kHour,
    2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay,         2 * kDay,
    7 * kDay};
constexpr std::array<int, 3> kMonthSteps = {1, 3, 6};
// A month, a year on average: only for choosing a step, never for placing ticks.
constexpr double kMonth = 30.436875 * kDay;
constexpr double kYear = 12 * kMonth;
// 1970-01-05, the first Monday after the epoch: weeks start on Mondays.
constexpr double kFirstMonday = 4 * kDay;

using Days = std::chrono::sys_days;

// The calendar date and the second of the day of a UTC moment.
struct UtcParts {
  std::chrono::year_month_day Date;
  long long SecondOfDay;
};

UtcParts PartsOf(double seconds) {
  const auto whole = static_cast<long long>(std::floor(seconds));
  const long long days = whole >= 0 ? whole / 86400 : (whole - 86399) / 86400;
  return {std::chrono::year_month_day{Days{std::chrono::days{days}}}, whole - days * 86400};
}

double SecondsOf(std::chrono::year_month_day date) {
  return static_cast<double>(Days{date}.time_since_epoch().count()) * kDay;
}

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

double NiceStep(double span, int maxSteps) {
  if (!(span > 0) || maxSteps < 1) return 1;
  const double rough = span / maxSteps;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    // A little slack, so that rounding does not push 5 to 10.
    if (factor * magnitude >= rough * (1 - 1e-9)) return factor * magnitude;
  }
  return 10 * magnitude;
}

double TimeStep(double span, int maxSteps) {
  if (!(span > 0) || maxSteps < 1) return 1;
  const double rough = span / maxSteps;
  for (double step : kClockSteps) {
    if (step >= rough) return step;
  }
  return NiceStep(span / kDay, maxSteps) * kDay;
}

std::vector<double> TicksBetween(double low, double high, double step) {
  std::vector<double> ticks;
  if (!(step > 0)) return ticks;
  for (double n = std::ceil(low / step - 1e-9); n * step <= high + step * 1e-9; n += 1) {
    ticks.push_back(n * step);
  }
  return ticks;
}

QString TimeTickLabel(double seconds, double step) {
  // The clock text every BusTime of the window is written in: "13d 22:15:40".
  QString text = QString::fromStdString(
      kestrovan::FormatBusTime(static_cast<std::int32_t>(std::lround(seconds))));
  if (step >= kMinute) text.chop(3);
  return text;
}

QString TimeAxisTitle(double step, const QString& name) {
  return name +
         (step >= kMinute ? QStringLiteral(" [days hh:mm]") : QStringLiteral(" [days hh:mm:ss]"));
}

QString ElapsedTickLabel(double seconds, double axisEnd) {
  const long long whole = std::llround(std::max(0.0, seconds));
  const QString minutesSeconds =
      QStringLiteral("%1:%2")
          .arg(axisEnd >= kHour ? (whole / 60) % 60 : whole / 60, 2, 10, QLatin1Char('0'))
          .arg(whole % 60, 2, 10, QLatin1Char('0'));
  if (axisEnd < kHour) return QLatin1Char('+') + minutesSeconds;
  return QStringLiteral("+%1:").arg(whole / 3600) + minutesSeconds;
}

QString ElapsedAxisTitle(const QString& name, double axisEnd) {
  return name + (axisEnd >= kHour ? QStringLiteral(" [+h:mm:ss]") : QStringLiteral(" [+mm:ss]"));
}

int MaxTimeSteps(int widthPixels) {
  return std::max(1, widthPixels / kPixelsPerTimeLabel);
}

DateTimeStep DateTimeStepFor(double span, int maxSteps) {
  if (!(span > 0) || maxSteps < 1) return {1, 0};
  const double rough = span / maxSteps;
  for (double step : kDateTimeSteps) {
    if (step >= rough) return {step, 0};
  }
  for (int months : kMonthSteps) {
    if (months * kMonth >= rough) return {0, months};
  }
  return {0, 12 * static_cast<int>(std::max(1.0, NiceStep(span / kYear, maxSteps)))};
}

std::vector<double> DateTimeTicks(double low, double high, DateTimeStep step) {
  std::vector<double> ticks;
  if (!(high >= low)) return ticks;
  if (step.Months <= 0) {
    if (!(step.Seconds > 0)) return ticks;
    // Steps up to a day divide a day, so multiples of them fall on midnight;
    // weeks count from a Monday.
    const double origin = step.Seconds == 7 * kDay ? kFirstMonday : 0;
    for (double tick : TicksBetween(low - origin, high - origin, step.Seconds)) {
      ticks.push_back(tick + origin);
    }
    return ticks;
  }
  // The first month boundary at or after `low` on the step's grid (January
  // for years, January, April, July, October for quarters).
  using namespace std::chrono;
  const year_month_day first = PartsOf(low).Date;
  long long month =
      static_cast<int>(first.year()) * 12LL + static_cast<unsigned>(first.month()) - 1;
  if (SecondsOf(year{static_cast<int>(month / 12)} / static_cast<int>(month % 12 + 1) / 1) < low) {
    ++month;
  }
  month += (step.Months - month % step.Months) % step.Months;
  for (;; month += step.Months) {
    const double tick =
        SecondsOf(year{static_cast<int>(month / 12)} / static_cast<int>(month % 12 + 1) / 1);
    if (tick > high) break;
    ticks.push_back(tick);
  }
  return ticks;
}

QString DateTimeTickLabel(double seconds, DateTimeStep step) {
  const UtcParts parts = PartsOf(seconds);
  const int year = static_cast<int>(parts.Date.year());
  const unsigned month = static_cast<unsigned>(parts.Date.month());
  const unsigned day = static_cast<unsigned>(parts.Date.day());
  const long long s = parts.SecondOfDay;
  char text[64];
  if (step.Months >= 12) {
    std::snprintf(text, sizeof text, "%d", year);
  } else if (step.Months > 0) {
    std::snprintf(text, sizeof text, "%s %d", kMonthNames[month - 1], year);
  } else if (step.Seconds >= kDay) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
  } else if (step.Seconds >= kMinute) {
    std::snprintf(text, sizeof text, "%02u-%02u %02lld:%02lld", month, day, s / 3600, s / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%02u-%02u %02lld:%02lld:%02lld", month, day, s / 3600,
                  s / 60 % 60, s % 60);
  }
  return QString::fromLatin1(text);
}

QString DateTimeAxisTitle(DateTimeStep step) {
  const char* form = step.Months >= 12         ? "year"
                     : step.Months > 0         ? "month year"
                     : step.Seconds >= kDay    ? "YYYY-MM-DD"
                     : step.Seconds >= kMinute ? "MM-DD hh:mm"
                                               : "MM-DD hh:mm:ss";
  return QStringLiteral("Received (UTC) [%1]").arg(QLatin1String(form));
}

int MaxDateTimeSteps(int widthPixels) {
  return std::max(1, widthPixels / kPixelsPerDateTimeLabel);
}

}  // namespace kestrovan::ui
