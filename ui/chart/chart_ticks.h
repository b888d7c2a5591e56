#pragma once

#include <QString>
#include <vector>

namespace kestrovan::ui {

// Where an axis puts its ticks: on round values, so that a zoom anywhere
// reads 40, 50, 60 and not 40.423, 52.5076.

// The step between ticks for a range `span` wide: 1, 2 or 5 times a power of
// ten, the smallest that gives at most `maxSteps` steps.
double NiceStep(double span, int maxSteps);

// The step of the time scale for `span` seconds: a round stretch of the
// clock (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h;
// 1, 2, 5, 10 d ...), the smallest that gives at most `maxSteps` steps.
double TimeStep(double span, int maxSteps);

// The multiples of `step` from `low` to `high`, in order.
std::vector<double> TicksBetween(double low, double high, double step);

// BusTime seconds as days and clock time, "13d 22:15" for steps of a minute
// or more, "13d 22:15:40" below.
QString TimeTickLabel(double seconds, double step);

// The time axis's title for that step, saying how its labels read; `name`
// says what the seconds count ("BusTime", "Since AOS").
QString TimeAxisTitle(double step, const QString& name = QStringLiteral("BusTime"));

// Seconds since a pass's start, "+02:05"; with hours when the axis reaches
// `axisEnd` seconds of an hour or more, "+1:02:05".
QString ElapsedTickLabel(double seconds, double axisEnd);
// That axis's title: "Since AOS [+mm:ss]" (or "[+h:mm:ss]").
QString ElapsedAxisTitle(const QString& name, double axisEnd);

// How many ticks a horizontal axis of `widthPixels` holds legibly.
int MaxTimeSteps(int widthPixels);

// The receive-time axis: UTC seconds since 1970-01-01, ticked at round
// stretches of the calendar (1, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min;
// 1, 2, 3, 6, 12 h; 1, 2, 7 days; 1, 3, 6 months; 1, 2, 5, 10 ... years), on
// UTC boundaries: midnight for days, Mondays for weeks, the 1st for months,
// 1 January for years.
struct DateTimeStep {
  double Seconds = 0;  // a fixed step up to a week; 0 for months and years
  int Months = 0;      // 1, 3, 6, 12, 24 ...; 0 for fixed steps
  bool operator==(const DateTimeStep&) const = default;
};

// The smallest step that gives at most `maxSteps` steps over `span` seconds.
DateTimeStep DateTimeStepFor(double span, int maxSteps);

// The ticks of `step` from `low` to `high` (seconds since the epoch), in order.
std::vector<double> DateTimeTicks(double low, double high, DateTimeStep step);

// A tick's label for that step: "12-01 10:14:05" below a minute,
// "12-01 10:14" below a day, "2026-12-01" below a month, "Dec 2026" below a
// year, "2026" beyond.
QString DateTimeTickLabel(double seconds, DateTimeStep step);

// The axis title saying how the labels read: "Received (UTC) [MM-DD hh:mm]".
QString DateTimeAxisTitle(DateTimeStep step);

// How many receive-time ticks an axis of `widthPixels` holds legibly.
int MaxDateTimeSteps(int widthPixels);

}  // namespace kestrovan::ui
