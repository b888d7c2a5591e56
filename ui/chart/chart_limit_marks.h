#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "limits/frame_levels.h"
#include "limits/limit_set.h"
#include "ui/chart/beyond_level_points.h"
#include "ui/chart/chart_lines.h"
#include "ui/chart/chart_source.h"

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace kestrovan::ui {

// One limit of a channel as the chart draws it: a thin line across the plot
// area at the limit's value in the channel's own colour, so that with
// several channels each line says whose it is: dashed for yellow, solid for
// red, labelled at its right end ("Battery Voltage yellow high 8.12 V").
struct LimitLine {
  double Value = 0;
  kestrovan::Level Severity = kestrovan::Level::Yellow;
  QString Label;
  bool operator==(const LimitLine&) const = default;
};

// The lines of channel `channel`'s limits: each bound the file gives,
// yellow before red (so a red line lies over a yellow one of the same
// value). None for a channel the file does not name, nor for expected
// values alone (a status channel's values are not a range).
std::vector<LimitLine> LimitLinesOf(int channel, const kestrovan::ChannelLimits& limits,
                                    char decimalSeparator);

// How many frames hold a channel beyond red, and beyond yellow but not red.
struct BeyondCounts {
  int Red = 0;
  int Yellow = 0;
  bool operator==(const BeyondCounts&) const = default;
};

// What the legend adds after a channel's name: "(3 red, 5 yellow)", a level
// without frames left out; "" when every value is within its limits.
QString BeyondCountsText(const BeyondCounts& counts);

// The points of one plotted channel beyond its limits: the frames the
// window's value boxes colour (`beyond`: FrameLevels::Beyond, so a run
// counts only once it is as long as its persistence asks), each at its value
// and its x along the axis. Made once per plot and limits; sorted by x, so
// that a view finds its own by binary search at every paint, and summarised
// so that a zoomed-out view draws them column by column (BeyondLevelPoints).
class BeyondPoints {
 public:
  BeyondPoints() = default;
  BeyondPoints(const ChartPlacement& placement, std::span<const double> values, int channel,
               const kestrovan::LimitSet& limits, const kestrovan::FrameLevels& levels);

  // Over every frame of the source, on the axis or not.
  const BeyondCounts& Whole() const { return whole_; }
  // Over the points whose x lies in `view`.
  BeyondCounts In(XRange view) const;
  // The points (x, value) beyond `level` alone (yellow: not red) in `view`,
  // ascending in x.
  std::span<const QPointF> PointsIn(kestrovan::Level level, XRange view) const;
  // The points beyond `level` alone (Within: none).
  const BeyondLevelPoints& Of(kestrovan::Level level) const;

 private:
  BeyondLevelPoints none_;
  BeyondLevelPoints yellow_;
  BeyondLevelPoints red_;
  BeyondCounts whole_;
};

// The limits of the plotted channels as the chart shows them: thin dashed
// lines at each limit, so that the operator sees how close a curve runs to
// them, and the points beyond them in the limit's colour, drawn as the chart's
// plot item marks each channel. Without limits nothing is drawn: the chart
// looks as without.
class ChartLimitMarks {
 public:
  // The limits in force and how the frames stand against them (null: none).
  // Place() again afterwards.
  void SetLimits(std::shared_ptr<const kestrovan::LimitSet> limits,
                 std::shared_ptr<const kestrovan::FrameLevels> levels);
  bool HasLimits() const { return limits_ != nullptr; }
  bool Holds(const std::shared_ptr<const kestrovan::LimitSet>& limits,
             const std::shared_ptr<const kestrovan::FrameLevels>& levels) const {
    return limits_ == limits && levels_ == levels;
  }
  // The plotted channels over the frames as `placement` puts them along x:
  // their points beyond the limits found afresh.
  void Place(const ChartPlacement& placement,
             const std::vector<std::shared_ptr<const ChartColumn>>& plotted);

  // What the value box's tooltip begins with for channel `channel`'s
  // `value` in frame `frame` (1-based) when the frame counts it beyond its
  // limits: "RED high: 8.71 V above 8.6 V (limits.toml, battery_voltage)".
  // Empty within the limits, or without limits or levels.
  QString VerdictAt(int channel, int frame, double value, char decimalSeparator) const;
  // Plotted channel `plotted`'s frames beyond its limits (none without).
  BeyondCounts WholeCounts(std::size_t plotted) const;
  BeyondCounts CountsIn(std::size_t plotted, XRange view) const;

  // Draws plotted channel `plotted`'s limit lines and its points beyond them
  // where `mapping` places them (the painter clipped to the plot area):
  // dots the size of the line's points over them when `pointsShown`, else
  // small dots on the line.
  // Its limit lines take `colour`, the series' own.
  void Draw(QPainter& painter, std::size_t plotted, const PixelMapping& mapping, bool pointsShown,
            double pointRadius, const QColor& colour, char decimalSeparator) const;

 private:
  std::shared_ptr<const kestrovan::LimitSet> limits_;
  std::shared_ptr<const kestrovan::FrameLevels> levels_;
  std::vector<int> channels_;         // the channel table's index of each plotted channel
  std::vector<BeyondPoints> beyond_;  // per plotted channel
};

}  // namespace kestrovan::ui
