/*
 * Turns read values into the chart's columns, with NaN for a missing value, and compares frame
 * sets. The comparisons let the chart tell the same frames plotted again (SameAs), or frames added
 * at the end (GrewFrom), from a new source. Both match columns through SameColumn, where NaN
 * equals NaN.
 */
#include "ui/chart/chart_source.h"

#include <algorithm>

namespace kestrovan::ui {

namespace {

// Equal as columns go: NaN (no value) equals NaN.
bool SameColumn(std::span<const double> a, std::span<const double> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return x == y || (!HasValue(x) && !HasValue(y)); });
}

}  // namespace

std::vector<double> ColumnOf(std::span<const std::optional<double>> values) {
  std::vector<double> column(values.size());
  std::transform(values.begin(), values.end(), column.begin(),
                 [](const std::optional<double>& v) { return v.value_or(kNoValue); });
  return column;
}

bool ChartFrames::AnyReceiveTime() const {
  return std::any_of(ReceiveTimes.begin(), ReceiveTimes.end(), HasValue);
}

// Falls back to the frame itself when Numbers is empty or the frame lies outside
// 1..Numbers.size(); with Numbers {10, 20}, frame 2 gives 20 and frame 3 gives 3.
int ChartFrames::NumberOf(int frame) const {
  if (Numbers.empty() || frame < 1 || static_cast<std::size_t>(frame) > Numbers.size())
    return frame;
  return Numbers[static_cast<std::size_t>(frame - 1)];
}

bool ChartFrames::SameAs(const ChartFrames& before) const {
  // An empty frame set is never the same as another, not even an empty one.
  if (Count() == 0 || Count() != before.Count() || Labels != before.Labels) return false;
  if (Numbers != before.Numbers || TimeName != before.TimeName ||
      TimeSinceStart != before.TimeSinceStart || OnlyAxis != before.OnlyAxis)
    return false;
  return SameColumn(BusTimes, before.BusTimes) && SameColumn(ReceiveTimes, before.ReceiveTimes);
}

bool ChartFrames::GrewFrom(const ChartFrames& before) const {
  if (before.Count() == 0 || Count() <= before.Count() || Labels != before.Labels) return false;
  // Frames numbered apart from the document (passes compared) never grow.
  if (!Numbers.empty() || !before.Numbers.empty()) return false;
  // Only the first before.Count() bus times and before's receive times must match, so the added
  // frames may hold any values; bus.first would fail if the new frames had fewer receive times.
  if (ReceiveTimes.size() < before.ReceiveTimes.size()) return false;
  const std::span<const double> bus(BusTimes);
  const std::span<const double> received(ReceiveTimes);
  return SameColumn(bus.first(before.Count()), before.BusTimes) &&
         SameColumn(received.first(before.ReceiveTimes.size()), before.ReceiveTimes);
}

}  // namespace kestrovan::ui
