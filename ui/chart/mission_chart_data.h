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
#include "ui/chart/chart_viewport.h"

namespace kestrovan::ui {

// What stands along x on the chart of a mission archive: the frames in
// archive order, their receive time (UTC), or their BusTime.
enum class MissionAxis { FrameNumber, ReceiveTime, BusTime };

// One plotted channel: one value per frame in archive order (frames 1..N),
// owned by the caller and valid until the next Plot.
struct MissionChannel {
  int Channel = -1;
  QString Name;
  QString Unit;
  const std::vector<std::optional<double>>* Values = nullptr;
};

// The frames along x: their count, and per frame its receive time (seconds
// since 1970 UTC; empty for frames without one, which come last in archive
// order) and BusTime (seconds). Owned by the caller.
struct MissionFrames {
  int Count = 0;
  const std::vector<std::optional<double>>* ReceiveTimes = nullptr;
  const std::vector<std::optional<double>>* BusTimes = nullptr;
};

// The frames placed along one axis: the x of each frame that has one there,
// in archive order. Frames without a receive time are left off that axis.
class MissionPlacement {
 public:
  MissionPlacement() = default;
  MissionPlacement(const MissionFrames& frames, MissionAxis axis);

  MissionAxis Axis() const { return axis_; }
  std::span<const double> X() const { return x_; }
  std::size_t Size() const { return x_.size(); }
  // The frame (1-based) of point i.
  int FrameAt(std::size_t i) const;
  // The point of frame n, or none when that frame is not on this axis.
  std::optional<std::size_t> PointOfFrame(int frame) const;
  // Whether point i is frame i + 1 for every point (then a channel's values
  // are used in place, without a copy).
  bool FramesInPlace() const { return frames_.empty(); }

  // The whole archive along x: half a frame beyond the first and last frame,
  // or the times with a margin of 1 % (at least a second).
  XRange Full() const;
  // The narrowest view: a few frames, or a few tens of seconds.
  double MinWidth() const;
  // A line breaks where x jumps by more than this from one value to the next:
  // never in archive order, after a pass on the receive-time axis, at a pass
  // break of BusTime. Going back always breaks it.
  double LineBreak() const;

 private:
  MissionAxis axis_ = MissionAxis::FrameNumber;
  std::vector<double> x_;
  std::vector<int> frames_;  // the frame of each point; empty when point i is frame i + 1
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
class MissionLine {
 public:
  MissionLine(const MissionPlacement& placement, const std::vector<std::optional<double>>& values);
  MissionLine(const MissionLine&) = delete;
  MissionLine& operator=(const MissionLine&) = delete;
  MissionLine(MissionLine&&) = default;
  MissionLine& operator=(MissionLine&&) = default;

  const XYSeries& Series() const { return series_; }
  std::span<const SeriesRun> Runs() const { return runs_; }

  // Count, min, mean and max of the values with x in [low, high], from the
  // data (never from decimated points).
  ChartStatistics StatisticsIn(double low, double high) const;

  // The lines to draw in `view`: each run decimated to the view's pixel
  // columns, runs less than kJoinPixels apart joined into one line.
  std::vector<QList<QPointF>> LinesIn(const DecimationView& view) const;

  // The point with a value nearest to `at` (pixels) within `radius` pixels,
  // found by binary search in x around it.
  struct Hit {
    std::size_t Point = 0;
    double Distance = 0;
  };
  std::optional<Hit> NearestTo(const PixelMapping& mapping, QPointF at, double radius) const;

 private:
  std::vector<std::optional<double>> ownedY_;  // only when the frames are not in place
  XYSeries series_;
  std::vector<SeriesRun> runs_;
  DecimationBlocks blocks_;
  std::vector<double> blockSums_;
};

// The y range of the channels on one axis, from their statistics in view and
// over the whole archive: their values in view as a nice range; all their
// values when none is in view; 0..1 without values.
NiceRange FitMissionValues(std::span<const ChartStatistics> inView,
                           std::span<const ChartStatistics> whole);

// What the read-out says of a point: "Frame #12   2026-12-01 10:14:05 UTC
// 17 mA" with a receive time, else "Frame #12   BusTime 120 sec   17 mA";
// led by the channel's name when the chart shows several.
QString MissionReadoutText(const MissionChannel& channel, int frame, double value,
                           std::optional<double> receiveTime, std::optional<double> busTime,
                           bool nameTheChannel, char decimalSeparator);

// "2026-12-01 10:14:05" for seconds since 1970 UTC.
QString UtcText(double seconds);

}  // namespace kestrovan::ui
