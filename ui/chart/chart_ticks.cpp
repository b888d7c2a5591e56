#include "ui/chart/chart_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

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

QString TimeAxisTitle(double step) {
  return step >= kMinute ? QStringLiteral("BusTime [days hh:mm]")
                         : QStringLiteral("BusTime [days hh:mm:ss]");
}

int MaxTimeSteps(int widthPixels) {
  return std::max(1, widthPixels / kPixelsPerTimeLabel);
}

}  // namespace kestrovan::ui
