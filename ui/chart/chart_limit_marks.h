#pragma once

#include <QColor>
#include <cstddef>
#include <memory>
#include <vector>

#include "limits/limit_set.h"
#include "ui/chart/chart_lines.h"

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace kestrovan::ui {

// One limit of a channel as the chart draws it: a thin dashed line across
// the plot area at the limit's value, amber for yellow, red for red.
struct LimitLine {
  double Value = 0;
  QColor Colour;
  bool operator==(const LimitLine&) const = default;
};

// The lines of one channel's limits: each bound the file gives, yellow
// before red (so a red line lies over a yellow one of the same value).
// None for a channel the file does not name, nor for expected values alone
// (a status channel's values are not a range).
std::vector<LimitLine> LimitLinesOf(const kestrovan::ChannelLimits& limits);

// The limit lines of the plotted channels, drawn as the chart's plot item
// marks each channel, so that the operator sees how close a curve runs to
// its limits. Without limits nothing is drawn: the chart looks as without.
class ChartLimitMarks {
 public:
  // The limits in force (null: none).
  void SetLimits(std::shared_ptr<const kestrovan::LimitSet> limits) { limits_ = std::move(limits); }
  bool HasLimits() const { return limits_ != nullptr; }
  // The channel table's index of each plotted channel, in plotting order.
  void SetChannels(std::vector<int> channels) { channels_ = std::move(channels); }

  // Draws plotted channel `plotted`'s limit lines where `mapping` places
  // them (the painter clipped to the plot area).
  void Draw(QPainter& painter, std::size_t plotted, const PixelMapping& mapping) const;

 private:
  std::shared_ptr<const kestrovan::LimitSet> limits_;
  std::vector<int> channels_;
};

}  // namespace kestrovan::ui
