/*
 * Reduces an x/y series to what a plot of pixel columns needs, and computes statistics over the
 * raw values in an x range. SplitAtGaps cuts a series into runs with ascending x. Decimate
 * binary-searches a run for the view and summarises its valued points per column (first, min, max,
 * last) with Take. Precomputed DecimationBlocks summaries are taken whole through Merge when a
 * block lies in one column. Blocks are used only when For finds them made from a series of the
 * same length; otherwise Decimate goes point by point and yields the same points.
 */
#include "ui/chart/chart_decimation.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kestrovan::ui {

namespace {

constexpr std::size_t kNone = PointSummary::kNone;

// One more point, after those `summary` holds.
void Take(PointSummary& summary, std::size_t i, double value) {
  ++summary.Count;
  summary.Last = i;
  if (summary.First == kNone) {
    // The first point is at once first, lowest, highest and last. Later points replace an extreme
    // only when strictly beyond it, so the earliest of equal values stays.
    summary.First = summary.Min = summary.Max = i;
    summary.MinValue = summary.MaxValue = value;
  } else if (value < summary.MinValue) {
    summary.Min = i;
    summary.MinValue = value;
  } else if (value > summary.MaxValue) {
    summary.Max = i;
    summary.MaxValue = value;
  }
}

// The points of `block`, which come after those `summary` holds. The
// earliest of equal extremes stays, as when taken one by one.
void Merge(PointSummary& summary, const PointSummary& block) {
  if (block.Count == 0) return;
  if (summary.Count == 0) {
    summary = block;
    return;
  }
  if (block.MinValue < summary.MinValue) {
    summary.Min = block.Min;
    summary.MinValue = block.MinValue;
  }
  if (block.MaxValue > summary.MaxValue) {
    summary.Max = block.Max;
    summary.MaxValue = block.MaxValue;
  }
  summary.Last = block.Last;
  summary.Count += block.Count;
}

QPointF PointAt(const XYSeries& series, std::size_t i) {
  return {series.X[i], series.Y[i]};
}

}  // namespace

DecimationBlocks::DecimationBlocks(const XYSeries& series)
    : points_(std::min(series.X.size(), series.Y.size())) {
  // The block count is rounded up: 130 points make blocks of 64, 64 and 2. Points without a value
  // are not taken, so an all-empty block keeps Count 0 and First at kNone.
  blocks_.resize((points_ + kSize - 1) / kSize);
  for (std::size_t i = 0; i < points_; ++i) {
    if (HasValue(series.Y[i])) Take(blocks_[i / kSize], i, series.Y[i]);
  }
}

std::span<const PointSummary> DecimationBlocks::For(const XYSeries& series) const {
  // A series of another length gets an empty span, which Decimate reads as no blocks, walking
  // point by point.
  if (points_ != std::min(series.X.size(), series.Y.size())) return {};
  return blocks_;
}

std::vector<SeriesRun> SplitAtGaps(const XYSeries& series, double maxGap) {
  std::vector<SeriesRun> runs;
  const std::size_t size = std::min(series.X.size(), series.Y.size());
  std::size_t begin = kNone;
  std::size_t last = kNone;
  auto close = [&] {
    // End is one past the last valued point, so a run never ends on trailing empty points.
    if (begin != kNone) runs.push_back({begin, last + 1});
    begin = kNone;
  };
  for (std::size_t i = 0; i < size; ++i) {
    // Going back (a BusTime reset) breaks the line even where the channel
    // has no value, so that x ascends within every run.
    if (i > 0 && series.X[i] < series.X[i - 1]) close();
    if (!HasValue(series.Y[i])) continue;
    // The gap is measured from the last valued point, past empty ones: x 0, 10, 100 with maxGap 50
    // gives runs [0,2) and [2,3).
    if (begin != kNone && series.X[i] - series.X[last] > maxGap) close();
    if (begin == kNone) begin = i;
    last = i;
  }
  close();
  return runs;
}

DecimatedLine Decimate(const XYSeries& series, SeriesRun run, const DecimationView& view,
                       const DecimationBlocks& blocks, std::optional<bool> everyPoint) {
  DecimatedLine line;
  run.End = std::min({run.End, series.X.size(), series.Y.size()});
  // A NaN bound fails this comparison, so such a view yields no points.
  if (run.Begin >= run.End || !(view.High >= view.Low) || view.Columns < 1) return line;
  const auto x = series.X.begin();
  // Both searches need x ascending within the run, as SplitAtGaps makes it.
  const std::size_t inBegin =
      static_cast<std::size_t>(std::lower_bound(x + run.Begin, x + run.End, view.Low) - x);
  const std::size_t inEnd =
      static_cast<std::size_t>(std::upper_bound(x + inBegin, x + run.End, view.High) - x);
  // The values next to the view, so the line runs to its borders.
  std::size_t before = kNone;
  for (std::size_t i = inBegin; i-- > run.Begin;) {
    if (HasValue(series.Y[i])) {
      before = i;
      break;
    }
  }
  std::size_t after = kNone;
  for (std::size_t i = inEnd; i < run.End; ++i) {
    if (HasValue(series.Y[i])) {
      after = i;
      break;
    }
  }

  // One pass gives both the columns and how many values are in view. Only
  // the columns the run's values in view fall in are kept: a pass among a
  // thousand in view covers a column or two of the plot's thousand.
  const double span = view.High - view.Low;
  // A zero-width view puts every point in column 0.
  const double scale = span > 0 ? view.Columns / span : 0;
  const auto lastColumn = static_cast<std::size_t>(view.Columns - 1);
  auto columnOf = [&](double at) {
    // A point at High would land on column Columns and is clamped: with Low 0, High 10 and Columns
    // 5, x 4 is column 2 and x 10 is column 4.
    return std::min(static_cast<std::size_t>((at - view.Low) * scale), lastColumn);
  };
  const std::size_t firstColumn = inBegin < inEnd ? columnOf(series.X[inBegin]) : 0;
  // Since x ascends, the columns of the points in view run contiguously from the first one's to
  // the last one's, so columnAt stays inside this vector.
  std::vector<PointSummary> columns(
      inBegin < inEnd ? columnOf(series.X[inEnd - 1]) - firstColumn + 1 : 0);
  auto columnAt = [&](double at) -> PointSummary& { return columns[columnOf(at) - firstColumn]; };
  auto takePoints = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const double y = series.Y[i];
      if (HasValue(y)) Take(columnAt(series.X[i]), i, y);
    }
  };
  const std::span<const PointSummary> summaries = blocks.For(series);
  if (summaries.empty()) {
    takePoints(inBegin, inEnd);
  } else {
    constexpr std::size_t kSize = DecimationBlocks::kSize;
    for (std::size_t i = inBegin; i < inEnd;) {
      const std::size_t block = i / kSize;
      const std::size_t blockEnd = std::min((block + 1) * kSize, inEnd);
      // A whole block within the view and within one column goes in whole.
      const PointSummary& summary = summaries[block];
      // The block must start on its boundary and end inside the view. Its first and last valued
      // points sharing a column means all of its points do, since x ascends.
      if (i == block * kSize && blockEnd == (block + 1) * kSize &&
          (summary.Count == 0 ||
           columnOf(series.X[summary.First]) == columnOf(series.X[summary.Last]))) {
        if (summary.Count > 0) Merge(columnAt(series.X[summary.First]), summary);
      } else {
        takePoints(i, blockEnd);
      }
      i = blockEnd;
    }
  }
  std::size_t inView = 0;
  for (const PointSummary& c : columns) inView += c.Count;

  if (before != kNone) line.Points.append(PointAt(series, before));
  line.EveryPoint =
      everyPoint.value_or(inView * kPixelsBetweenShownPoints <= static_cast<double>(view.Columns));
  if (line.EveryPoint) {
    for (std::size_t i = inBegin; i < inEnd; ++i) {
      if (HasValue(series.Y[i])) line.Points.append(PointAt(series, i));
    }
  } else {
    for (const PointSummary& c : columns) {
      if (c.First == kNone) continue;
      std::array<std::size_t, 4> shown = {c.First, c.Min, c.Max, c.Last};
      // Sorting the indices puts them in x order; equal indices, as in a one-point column, are
      // appended once.
      std::sort(shown.begin(), shown.end());
      for (std::size_t k = 0; k < shown.size(); ++k) {
        if (k == 0 || shown[k] != shown[k - 1]) line.Points.append(PointAt(series, shown[k]));
      }
    }
  }
  if (after != kNone) line.Points.append(PointAt(series, after));
  return line;
}

ChartStatistics StatisticsInView(const XYSeries& series, std::span<const SeriesRun> runs,
                                 double low, double high) {
  ChartStatistics statistics;
  double sum = 0;
  for (SeriesRun run : runs) {
    run.End = std::min({run.End, series.X.size(), series.Y.size()});
    if (run.Begin >= run.End) continue;
    const auto x = series.X.begin();
    const auto from = std::lower_bound(x + run.Begin, x + run.End, low) - x;
    const auto to = std::upper_bound(x + from, x + run.End, high) - x;
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
      const double y = series.Y[i];
      if (!HasValue(y)) continue;
      // Min and max start from the first value rather than zero, so an all-negative range keeps
      // its true maximum.
      if (statistics.Count == 0) statistics.Min = statistics.Max = y;
      statistics.Min = std::min(statistics.Min, y);
      statistics.Max = std::max(statistics.Max, y);
      sum += y;
      ++statistics.Count;
    }
  }
  // With no values in range, all four fields stay 0.
  if (statistics.Count > 0) statistics.Mean = sum / statistics.Count;
  return statistics;
}

}  // namespace kestrovan::ui
