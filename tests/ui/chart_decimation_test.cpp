// Decimation of long series for the chart, by tables of synthetic series and
// a brute-force reference: the drawn line's first, last, min and max in every
// pixel column are the data's.
#include "ui/chart/chart_decimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace kestrovan::ui {
namespace {

// Owns the x and y columns of a test series side by side, one entry of each per sample; View()
// passes them to the decimation functions as an XYSeries.
struct Series {
  std::vector<double> x;
  std::vector<double> y;  // NaN: no value
  XYSeries View() const { return {x, y}; }
};

// n points at x = 0, 1, 2 ... with the values `value(i)` gives.
Series Make(std::size_t n, const std::function<std::optional<double>(std::size_t)>& value) {
  Series s;
  for (std::size_t i = 0; i < n; ++i) {
    s.x.push_back(static_cast<double>(i));
    // A std::nullopt from `value` becomes kNoValue, which HasValue rejects, so a missing sample
    // still takes its x slot.
    s.y.push_back(value(i).value_or(kNoValue));
  }
  return s;
}

// The pixel column of x, as a screen puts a point: -1 left of the view,
// `columns` right of it.
int ColumnOf(double x, const DecimationView& view) {
  // Points outside [Low, High] get the sentinel columns -1 and Columns, which Columns() skips, so
  // only points in view are compared column by column.
  if (x < view.Low) return -1;
  if (x > view.High) return view.Columns;
  // The very arithmetic of the decimation, so a point on a column's border
  // falls on the same side in both.
  const double span = view.High - view.Low;
  // A zero span, as in the "a view of no width" case, gives scale 0, so every point in view falls
  // in column 0 instead of dividing by zero.
  const double scale = span > 0 ? view.Columns / span : 0;
  const int column = static_cast<int>((x - view.Low) * scale);
  // x == High would give exactly Columns: with Low 0, High 99999 and 1200 columns, x = 99999 gives
  // 1200, clamped to 1199, so the right edge belongs to the last column.
  return std::min(column, view.Columns - 1);
}

// The defaulted == lets EXPECT_EQ compare the drawn and the data maps field by field.
struct ColumnTruth {
  double first, min, max, last;
  bool operator==(const ColumnTruth&) const = default;
};

// Per column: first, min, max and last value of the points.
std::map<int, ColumnTruth> Columns(const std::vector<QPointF>& points, const DecimationView& view) {
  std::map<int, ColumnTruth> columns;
  for (const QPointF& p : points) {
    const int c = ColumnOf(p.x(), view);
    if (c < 0 || c >= view.Columns) continue;
    // Only a column's first point inserts, seeding all four fields with its y. Later points update
    // min, max and last but never first, so first and last mean leftmost and rightmost only when
    // points come in x order.
    auto [it, fresh] = columns.try_emplace(c, ColumnTruth{p.y(), p.y(), p.y(), p.y()});
    if (fresh) continue;
    it->second.min = std::min(it->second.min, p.y());
    it->second.max = std::max(it->second.max, p.y());
    it->second.last = p.y();
  }
  return columns;
}

// The reference: the samples of the half-open run [Begin, End) that have a value, in series order.
std::vector<QPointF> DataOf(const Series& s, SeriesRun run) {
  std::vector<QPointF> points;
  for (std::size_t i = run.Begin; i < run.End; ++i) {
    if (HasValue(s.y[i])) points.emplace_back(s.x[i], s.y[i]);
  }
  return points;
}

// Everything a decimated line must be, against the data of its run.
void ExpectFaithful(const Series& s, SeriesRun run, const DecimationView& view,
                    const DecimatedLine& line, const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<QPointF> data = DataOf(s, run);
  const std::vector<QPointF> drawn(line.Points.begin(), line.Points.end());
  // Drawn points are data points, in x order, none twice.
  std::size_t k = 0;
  // k only moves forward, so each drawn point must match a data point after the previous match; a
  // point drawn twice or out of order runs k off the end.
  for (const QPointF& p : drawn) {
    while (k < data.size() && data[k] != p) ++k;
    ASSERT_LT(k, data.size()) << "not a data point, or out of order: " << p.x() << ", " << p.y();
    ++k;
  }
  EXPECT_EQ(Columns(drawn, view), Columns(data, view));
  // One point beyond each edge, where the data has one.
  std::optional<QPointF> before, after;
  // `before` is overwritten each time and ends as the last point left of the view; `after` is set
  // once, to the first point right of it.
  for (const QPointF& p : data) {
    if (p.x() < view.Low) before = p;
    if (p.x() > view.High && !after) after = p;
  }
  int left = 0, right = 0;
  for (const QPointF& p : drawn) {
    left += p.x() < view.Low;
    right += p.x() > view.High;
  }
  EXPECT_EQ(left, before ? 1 : 0);
  EXPECT_EQ(right, after ? 1 : 0);
  if (before) {
    EXPECT_EQ(drawn.front(), *before);
  }
  if (after) {
    EXPECT_EQ(drawn.back(), *after);
  }
  if (line.EveryPoint) {
    // Every point in view is drawn, and they are few enough to mark.
    std::size_t inView = 0;
    for (const QPointF& p : data) inView += p.x() >= view.Low && p.x() <= view.High;
    // With EveryPoint, nothing in view may be dropped: the drawn count is the in-view count plus
    // at most one edge point per side.
    EXPECT_EQ(drawn.size(), inView + left + right);
    // The points in view must leave at least kPixelsBetweenShownPoints columns each, so marks
    // drawn on them do not crowd.
    EXPECT_LE(inView * kPixelsBetweenShownPoints, static_cast<std::size_t>(view.Columns));
  } else {
    // At most first, min, max and last per column, plus the two edge points.
    EXPECT_LE(drawn.size(), 4u * static_cast<std::size_t>(view.Columns) + 2);
  }
}

// Decimates with and without the blocks of the series: both must give the
// very same points.
DecimatedLine DecimateBothWays(const Series& s, SeriesRun run, const DecimationView& view,
                               const std::string& name) {
  const DecimatedLine plain = Decimate(s.View(), run, view);
  // The blocked path must give the plain path's points exactly, so a summary kept per block can
  // never change the result.
  const DecimatedLine blocked = Decimate(s.View(), run, view, DecimationBlocks(s.View()));
  EXPECT_EQ(blocked.Points, plain.Points) << name;
  EXPECT_EQ(blocked.EveryPoint, plain.EveryPoint) << name;
  return plain;
}

TEST(ChartDecimation, TheDrawnLineHasTheDataExtremesInEveryColumn) {
  // Fixed seeds make the random cases repeat from run to run.
  std::mt19937 random(7);
  std::vector<std::size_t> spikes;
  for (int k = 0; k < 40; ++k) spikes.push_back(random() % 100000);
  struct Case {
    const char* name;
    Series series;
    DecimationView view;
    bool everyPoint;
  };
  const auto sine = [](std::size_t i) { return std::sin(i * 0.001) * 100; };
  const auto spiky = [&spikes](std::size_t i) -> std::optional<double> {
    for (std::size_t s : spikes) {
      // Odd positions spike to 100 and even ones to -50. Each spike is one sample wide, so a
      // column that kept fewer than its min and max would lose it.
      if (i == s) return s % 2 ? 100.0 : -50.0;
    }
    return 0.0;
  };
  // In "all points in one column", 1200 columns over 1e9 give a scale of 1.2e-6, so x up to 999
  // maps to column 0 and all 1000 points share it.
  const Case cases[] = {
      {"sine, all in view", Make(100000, sine), {0, 99999, 1200}, false},
      {"sine, zoomed with points beyond both edges",
       Make(100000, sine),
       {20000.5, 31000.25, 1200},
       false},
      {"one-sample spikes", Make(100000, spiky), {0, 99999, 1200}, false},
      {"one-sample spikes, 7 columns", Make(100000, spiky), {0, 99999, 7}, false},
      {"constant", Make(50000, [](std::size_t) { return 3.5; }), {0, 49999, 800}, false},
      {"every fourth value missing",
       Make(40000,
            [&](std::size_t i) -> std::optional<double> {
              // Only indices with i % 4 == 1 get a value, so three samples in four are missing.
              // The i % 7 == 0 term adds 20 to some of the kept values.
              if (i % 4 != 1) return std::nullopt;
              return sine(i) + (i % 7 == 0 ? 20 : 0);
            }),
       {100, 39000, 1200},
       false},
      {"all points in one column", Make(1000, sine), {0, 1e9, 1200}, false},
      {"a view of no width", Make(1000, sine), {500, 500, 100}, true},
      {"few points: every point", Make(300, sine), {0, 299, 1200}, true},
      {"zoomed until points stand apart", Make(100000, sine), {5000, 5300, 1200}, true},
      {"one point", Make(1, sine), {0, 10, 100}, true},
      {"nothing in view, line crossing it",
       Make(3, [](std::size_t i) { return double(i); }),
       {0.25, 0.75, 100},
       true},
      {"view after the data", Make(10, sine), {20, 30, 100}, true},
      {"empty", Series{}, {0, 1, 100}, false},
  };
  for (const Case& c : cases) {
    // One run over the whole series, so no gap splitting takes part here.
    const SeriesRun run{0, c.series.x.size()};
    const DecimatedLine line = DecimateBothWays(c.series, run, c.view, c.name);
    ExpectFaithful(c.series, run, c.view, line, c.name);
    EXPECT_EQ(line.EveryPoint, c.everyPoint) << c.name;
  }
}

TEST(ChartDecimation, RandomSeriesAgainstTheReference) {
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    Series s;
    double x = 0;
    // n may be 0, which gives an empty series and a view of 0 to 0.
    const std::size_t n = random() % 20000;
    for (std::size_t i = 0; i < n; ++i) {
      // Steps of 0, 0.5, 1, 1.5 or 2 keep x non-decreasing, with repeated x whenever the step is
      // 0.
      x += (random() % 5) * 0.5;  // repeated x too
      s.x.push_back(x);
      if (random() % 3 == 0) {
        s.y.push_back(kNoValue);
      } else {
        s.y.push_back(static_cast<double>(random() % 1000) - 500);
      }
    }
    const double low = n ? x * (random() % 100) / 100.0 : 0;
    // High lies between low and the last x and may equal low, giving a view of no width.
    const double high = low + (x - low) * (random() % 101) / 100.0;
    // At least one column, so ColumnOf's Columns - 1 is never negative.
    const DecimationView view{low, high, 1 + static_cast<int>(random() % 1500)};
    const SeriesRun run{0, n};
    const std::string name = "round " + std::to_string(round);
    ExpectFaithful(s, run, view, DecimateBothWays(s, run, view, name), name);
  }
}

TEST(ChartDecimation, LinesBreakAtGapsAndWhereXGoesBack) {
  const double gap = kReceiveGapSeconds;
  struct Case {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<SeriesRun> runs;
  };
  const double v = 1.0, none = kNoValue;
  // The cases expect half-open [Begin, End) runs that start and end on samples with a value. A
  // break comes where x between consecutive values grows by more than gap, or where x goes back
  // even at a sample without a value.
  const Case cases[] = {
      {"one pass", {0, 10, 20}, {v, v, v}, {{0, 3}}},
      {"two passes", {0, 10, 20 + gap, 30 + gap}, {v, v, v, v}, {{0, 2}, {2, 4}}},
      {"exactly the gap is no break", {0, gap}, {v, v}, {{0, 2}}},
      {"the gap between values counts, not between frames",
       {0, 1000, 1900, 2000},
       {v, none, none, v},
       {{0, 1}, {3, 4}}},
      {"values missing at the ends", {0, 10, 20, 30}, {none, v, v, none}, {{1, 3}}},
      {"going back breaks even without a value there",
       {100, 110, 5, 120},
       {v, none, none, v},
       {{0, 1}, {3, 4}}},
      {"a lone value is a run", {0, 5000, 10000}, {v, v, v}, {{0, 1}, {1, 2}, {2, 3}}},
      {"no values", {0, 1}, {none, none}, {}},
      {"empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitAtGaps({c.x, c.y}, gap), c.runs) << c.name;
  }
}

TEST(ChartDecimation, RunsAreDecimatedApartAndNoLineCrossesAGap) {
  // Two passes, the view across the gap between them.
  Series s;
  for (int i = 0; i < 3000; ++i) {
    // Indices from 1500 on are shifted by 10000, so x jumps from 1499 to 11500, far past the gap
    // of 1000.
    s.x.push_back(i < 1500 ? i : i + 10000.0);
    s.y.push_back(std::cos(i * 0.01));
  }
  const std::vector<SeriesRun> runs = SplitAtGaps(s.View(), 1000);
  ASSERT_EQ(runs.size(), 2u);
  // The view spans the end of the first pass (x up to 1499) and the start of the second (from
  // 11500).
  const DecimationView view{1000, 12000, 300};
  const DecimatedLine first = DecimateBothWays(s, runs[0], view, "first pass");
  const DecimatedLine second = DecimateBothWays(s, runs[1], view, "second pass");
  // Each run is decimated on its own, so no drawn point of one pass reaches into the other.
  EXPECT_LT(first.Points.back().x(), 1500);
  EXPECT_GE(second.Points.front().x(), 11500);
  ExpectFaithful(s, runs[0], view, first, "first pass");
  ExpectFaithful(s, runs[1], view, second, "second pass");
}

TEST(ChartDecimation, StatisticsAreOverTheDataInViewNotTheDrawnPoints) {
  const Series s = Make(100000, [](std::size_t i) -> std::optional<double> {
    if (i % 4 == 3) return std::nullopt;
    return static_cast<double>(i % 10);
  });
  const std::vector<SeriesRun> runs = SplitAtGaps(s.View(), kReceiveGapSeconds);
  struct Case {
    double low, high;
  };
  // The views are the whole series, one with a fractional low, one straddling the start (x 0 to
  // 3), and one wholly after the data, where Count stays 0.
  for (const Case c : {Case{0, 99999}, Case{100.5, 2000}, Case{-50, 3}, Case{2e5, 3e5}}) {
    ChartStatistics truth;
    double sum = 0;
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      if (!HasValue(s.y[i]) || s.x[i] < c.low || s.x[i] > c.high) continue;
      // The first value in view seeds Min and Max, so the struct's defaults never take part.
      if (truth.Count == 0) truth.Min = truth.Max = s.y[i];
      truth.Min = std::min(truth.Min, s.y[i]);
      truth.Max = std::max(truth.Max, s.y[i]);
      sum += s.y[i];
      ++truth.Count;
    }
    // With no value in view, Mean keeps the ChartStatistics default, which StatisticsInView must
    // return too.
    if (truth.Count) truth.Mean = sum / truth.Count;
    const ChartStatistics got = StatisticsInView(s.View(), runs, c.low, c.high);
    EXPECT_EQ(got.Count, truth.Count) << c.low;
    EXPECT_EQ(got.Min, truth.Min) << c.low;
    EXPECT_EQ(got.Max, truth.Max) << c.low;
    // EXPECT_DOUBLE_EQ allows last-bit differences from summing in another order.
    EXPECT_DOUBLE_EQ(got.Mean, truth.Mean) << c.low;
  }
}

}  // namespace
}  // namespace kestrovan::ui
