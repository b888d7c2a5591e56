#pragma once

#include <QList>
#include <QPointF>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_source.h"

namespace kestrovan::ui {

// A million points per line are neither fast to draw nor readable: what is
// in view is cut to what a screen can show, per pixel column the first, the
// lowest, the highest and the last point, so the drawn line reaches exactly
// the data's lowest and highest value in every column. No Qt Charts here.

// A channel over the frames: x of each frame, ascending (frame number,
// receive time), and its value where it has one. A view, not a copy.
struct XYSeries {
  std::span<const double> X;
  std::span<const double> Y;  // as long as X; NaN (no value) is skipped
};

// A stretch [Begin, End) of a series' indices drawn as one line.
struct SeriesRun {
  std::size_t Begin = 0;
  std::size_t End = 0;
  bool operator==(const SeriesRun&) const = default;
};

// Receive times of one pass come seconds apart; a longer silence is the
// satellite out of sight, and no line is drawn across it.
inline constexpr double kReceiveGapSeconds = 30 * 60;

// The stretches of `series` to draw as separate lines: a new one where x,
// from one point with a value to the next, jumps by more than `maxGap` or
// goes back. A stretch holds at least one value; none when no point has one.
std::vector<SeriesRun> SplitAtGaps(const XYSeries& series, double maxGap);

// The x range in view, [Low, High], spread over `Columns` pixel columns.
struct DecimationView {
  double Low = 0;
  double High = 1;
  int Columns = 1;
};

// Points, on average, at least this many pixels apart are drawn themselves,
// with their markers.
inline constexpr double kPixelsBetweenShownPoints = 3;

// What to draw of one line.
struct DecimatedLine {
  QList<QPointF> Points;  // in x order
  // The points themselves, few enough to mark each; else the per-column
  // first, min, max and last, drawn as a line only.
  bool EveryPoint = false;
};

// A stretch of points in short: which of them hold its first, lowest,
// highest and last value, and how many have one.
struct PointSummary {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t First = kNone;
  std::size_t Min = kNone;
  std::size_t Max = kNone;
  std::size_t Last = kNone;
  double MinValue = 0;
  double MaxValue = 0;
  std::size_t Count = 0;
};

// Summaries of every kSize consecutive points of a series, made once when
// the series is loaded (one pass; 1 MB for a million points). A block that
// falls within one pixel column is taken whole, so a zoomed-out view of a
// million points reads some ten thousand summaries and only the points of
// blocks cut by a column's border. Make them again when the series changes;
// blocks of a series of another length are not used.
class DecimationBlocks {
 public:
  static constexpr std::size_t kSize = 64;
  DecimationBlocks() = default;
  explicit DecimationBlocks(const XYSeries& series);

  // The blocks, when they were made from a series of this length.
  std::span<const PointSummary> For(const XYSeries& series) const;

 private:
  std::size_t points_ = 0;
  std::vector<PointSummary> blocks_;
};

// The points of `run` to draw in `view`: each value in view, or per pixel
// column its first, min, max and last (in x order, none twice); and the last
// value before and the first after the view, so the line runs on to the
// border. A run that only crosses the view gives those two. `blocks` only
// make it faster: the points are the same with or without them. Whether the
// values themselves are drawn is `everyPoint` when the caller decides it for
// several runs together (a thousand short passes in view stand far closer
// than the few values of each one), else the run's own values decide.
DecimatedLine Decimate(const XYSeries& series, SeriesRun run, const DecimationView& view,
                       const DecimationBlocks& blocks = {},
                       std::optional<bool> everyPoint = std::nullopt);

// Count, min, mean and max of the values with x in [low, high], over the
// data itself (never the decimated points).
ChartStatistics StatisticsInView(const XYSeries& series, std::span<const SeriesRun> runs,
                                 double low, double high);

}  // namespace kestrovan::ui
