#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_decimation.h"
#include "ui/chart/chart_source.h"
#include "ui/chart/chart_viewport.h"

namespace kestrovan::ui {

// The frames placed along one axis: the x of each frame that has one there,
// in the source's order. Frames without a receive time (or BusTime) are left
// off that axis. When every frame has its time, the placement reads the
// frames' own times (a million frames: 8 MB not copied), so the frames must
// outlive it.
class ChartPlacement {
 public:
  ChartPlacement() = default;
  ChartPlacement(const ChartFrames& frames, ChartAxis axis);
  // Moved only: x may point into its own copy.
  ChartPlacement(const ChartPlacement&) = delete;
  ChartPlacement& operator=(const ChartPlacement&) = delete;
  ChartPlacement(ChartPlacement&&) = default;
  ChartPlacement& operator=(ChartPlacement&&) = default;

  ChartAxis Axis() const { return axis_; }
  std::span<const double> X() const { return x_; }
  std::size_t Size() const { return x_.size(); }
  // The frame (1-based) of point i.
  int FrameAt(std::size_t i) const;
  // The point of frame n, or none when that frame is not on this axis.
  std::optional<std::size_t> PointOfFrame(int frame) const;
  // Whether point i is frame i + 1 for every point (then a channel's values
  // are used in place, without a copy).
  bool FramesInPlace() const { return frames_.empty(); }
  // The frames (1-based, ascending) whose x lies in `view`: on BusTime, the
  // frames of every stretch that reaches into it.
  std::vector<int> FramesIn(XRange view) const;

  // The whole source along x: half a frame beyond the first and last frame,
  // or the times with a margin of 1 % (at least a second).
  XRange Full() const;
  // The narrowest view: a few frames, or a few tens of seconds.
  double MinWidth() const;
  // A line breaks where x jumps by more than this from one value to the next:
  // never along the frames, after a pass on the receive-time axis, at a pass
  // break of BusTime. Going back always breaks it.
  double LineBreak() const;
  // Whether the frames in `view` stand far enough apart on `plotWidth`
  // pixels to draw each as a point (PointsStandApart).
  bool PointsApartIn(XRange view, double plotWidth) const;

 private:
  void FindDescents();

  ChartAxis axis_ = ChartAxis::Frames;
  std::span<const double> x_;  // ownX_, or the frames' times when every frame has one
  std::vector<double> ownX_;
  std::vector<int> frames_;  // the frame of each point; empty when point i is frame i + 1
  // Where x starts again lower (BusTime's resets): the stretches between
  // ascend, so the frames in a view are found by binary search.
  std::vector<std::size_t> descents_;
};

// Runs closer than this many pixels are joined into one line, which no
// screen shows, so that the chart needs a few hundred lines and not one per
// pass; farther apart they stay separate lines.
inline constexpr double kJoinPixels = 2;

// Where the plot area shows values, in pixels.
struct PixelMapping {
  XRange X;
  double Left = 0;
  double Width = 1;
  double YLow = 0;
  double YHigh = 1;
  double Bottom = 1;
  double Height = 1;
  QPointF PixelOf(double x, double y) const;
};

// One channel along one axis, prepared once per plot: its runs (split where
// the axis breaks the line), and the block summaries that let decimation and
// statistics of a zoomed-out view read some ten thousand summaries instead of
// a million values.
class ChartLine {
 public:
  ChartLine(const ChartPlacement& placement, std::span<const double> values);
  ChartLine(const ChartLine&) = delete;
  ChartLine& operator=(const ChartLine&) = delete;
  ChartLine(ChartLine&&) = default;
  ChartLine& operator=(ChartLine&&) = default;

  const XYSeries& Series() const { return series_; }
  std::span<const SeriesRun> Runs() const { return runs_; }

  // Count, min, mean and max of the values with x in [low, high], from the
  // data (never from decimated points).
  ChartStatistics StatisticsIn(double low, double high) const;

  // The lines to draw in `view`: each run's values in view, or, when they
  // are more than the view's columns can show (kDrawnPerColumn), decimated
  // to the columns; runs less than kJoinPixels apart joined into one line.
  // `inView`: how many values the view holds, when the caller counted them.
  std::vector<QList<QPointF>> LinesIn(const DecimationView& view,
                                      std::optional<std::size_t> inView = std::nullopt) const;
  // The points of frames that are not whole (`notWhole` per point), in view.
  QList<QPointF> HollowIn(const std::vector<bool>& notWhole, XRange view) const;

  // The point with a value nearest to `at` (pixels) within `radius` pixels,
  // found by binary search in x around it.
  struct Hit {
    std::size_t Point = 0;
    double Distance = 0;
  };
  std::optional<Hit> NearestTo(const PixelMapping& mapping, QPointF at, double radius) const;

 private:
  std::vector<double> ownedY_;  // only when the frames are not in place
  XYSeries series_;
  std::vector<SeriesRun> runs_;
  // The stretches where x only ascends (all of a time line but where BusTime
  // starts again): the statistics of a view search each once, however many
  // passes it holds.
  std::vector<SeriesRun> ascending_;
  DecimationBlocks blocks_;
  std::vector<double> blockSums_;
  std::size_t values_ = 0;  // how many points have a value
};

// Decimation draws at most this many points per pixel column (first, lowest,
// highest, last): fewer values in view are drawn as they are.
inline constexpr double kDrawnPerColumn = 4;

// What the read-out says of a point: "Frame #12   2026-12-01 10:14:05 UTC
// 17 mA" with a receive time, else "Frame #12   BusTime 120 sec   17 mA"
// (`timeName` names what the seconds count); led by the channel's name when
// the chart shows several.
QString PointReadoutText(const QString& name, const QString& unit, int frame, double value,
                         std::optional<double> receiveTime, std::optional<double> busTime,
                         bool nameTheChannel, char decimalSeparator,
                         const QString& timeName = QStringLiteral("BusTime"));

// "2026-12-01 10:14:05" for seconds since 1970 UTC.
QString UtcText(double seconds);

}  // namespace kestrovan::ui
