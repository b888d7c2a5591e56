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

// The time axis's title for that step, saying how its labels read.
QString TimeAxisTitle(double step);

// How many ticks a horizontal axis of `widthPixels` holds legibly.
int MaxTimeSteps(int widthPixels);

}  // namespace kestrovan::ui
