// The chart over a mission archive, fed synthetic columns: its three x axes,
// the line breaks between passes, decimation that keeps every pixel column's
// min and max, and the frames each axis leaves off. The gestures, growth, the
// read-out, the marker and the statistics over the view are tested over both
// sources, a log and an archive, in chart_sources_test.cpp.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QTimeZone>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <functional>
#include <map>

#include "chart_sources.h"
#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui::testing {
namespace {

using MissionChartTest = ChartFixture;

TEST_F(MissionChartTest, EachAxisHasItsTitleAndTicksOnRoundSteps) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0)});
  // Frames with a receive time: receive time is where a new archive starts.
  EXPECT_EQ(chart.Axis(), ChartAxis::ReceiveTime);
  EXPECT_TRUE(Action("MenuAxisReceived")->isChecked());

  struct Case {
    const char* action;
    ChartAxis axis;
    QString titleStart;
    double step;  // every tick is a multiple of it
  };
  const Case cases[] = {
      {"MenuAxisFrames", ChartAxis::Frames, QStringLiteral("Frame (archive order)"), 10},
      {"MenuAxisReceived", ChartAxis::ReceiveTime, QStringLiteral("Received (UTC) [MM-DD hh:mm]"),
       600},
      {"MenuAxisBusTime", ChartAxis::BusTime, QStringLiteral("BusTime [days hh:mm"), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Action(c.action)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(chart.Axis(), c.axis);
    EXPECT_TRUE(Action(c.action)->isChecked());
    QCategoryAxis* x = XAxis();
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->titleText().startsWith(c.titleStart)) << x->titleText().toStdString();
    ASSERT_GE(x->categoriesLabels().size(), 3);
    for (const QString& label : x->categoriesLabels()) {
      const double at = x->endValue(label);
      EXPECT_EQ(std::fmod(at, c.step), 0) << label.toStdString() << " at " << at;
      EXPECT_TRUE(View().Contains(at));
    }
  }
  // The receive-time labels read as the title says, at their own times.
  Action("MenuAxisReceived")->trigger();
  QCategoryAxis* x = XAxis();
  for (const QString& label : x->categoriesLabels()) {
    EXPECT_EQ(label, QDateTime::fromSecsSinceEpoch(static_cast<qint64>(x->endValue(label)),
                                                   QTimeZone::utc())
                         .toString(QStringLiteral("MM-dd hh:mm")));
  }
}

TEST_F(MissionChartTest, FramesWithoutReceiveTimeAreLeftOffThatAxisOnly) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0)});
  chart.SetAxis(ChartAxis::Frames);
  QList<QPointF> points = Probe().Points();
  ASSERT_FALSE(points.isEmpty());
  EXPECT_EQ(points.back().x(), 300);
  EXPECT_EQ(points.size(), 300);  // 300 points: every one is drawn

  chart.SetAxis(ChartAxis::ReceiveTime);
  points = Probe().Points();
  // The two passes stand a few pixels wide each: decimated per column, from
  // the 280 frames with a receive time only.
  EXPECT_GT(points.size(), 0);
  EXPECT_LE(points.size(), 280);
  for (const QPointF& p : points) EXPECT_LE(p.x(), *m.Received[279]);
  // Frame 290 has no receive time: no marker on this axis; on the frame axis it has one.
  chart.SetMarkedFrame(290);
  EXPECT_EQ(Probe().MarkerX(), -1);
  chart.SetAxis(ChartAxis::Frames);
  EXPECT_NEAR(Probe().MarkerX(), PixelOf(QPointF(290, *m.Values[0][289])).x(), 1);
}

TEST_F(MissionChartTest, NoLineCrossesAPassGap) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0), m.Channel(1, QStringLiteral("Rot"), QStringLiteral("V"))});
  struct Case {
    ChartAxis axis;
    double maxGap;
    std::size_t lines;
  };
  // Archive order joins every value; received after a 30 min silence, and
  // BusTime going back or jumping more than 300 s, start a new line.
  const Case cases[] = {{ChartAxis::Frames, 1e300, 1},
                        {ChartAxis::ReceiveTime, kReceiveGapSeconds, 2},
                        {ChartAxis::BusTime, kPassBreakSeconds, 2}};
  for (const Case& c : cases) {
    chart.SetAxis(c.axis);
    for (int channel : {0, 1}) {
      SCOPED_TRACE(static_cast<int>(c.axis) * 10 + channel);
      EXPECT_EQ(DrawnLines(channel).size(), c.lines);
      for (const QLineF& s : Segments(channel)) {
        EXPECT_GT(s.dx(), 0);
        EXPECT_LE(s.dx(), c.maxGap);
      }
    }
  }
}

// Per pixel column of the view: the data's min and max, and the drawn line's.
struct MinMax {
  double min, max;
  bool operator==(const MinMax&) const = default;
};
std::map<int, MinMax> ColumnsOf(const std::vector<QPointF>& points, const DecimationView& view) {
  std::map<int, MinMax> columns;
  const double scale = view.Columns / (view.High - view.Low);
  for (const QPointF& p : points) {
    if (p.x() < view.Low || p.x() > view.High) continue;
    const int c = std::min(static_cast<int>((p.x() - view.Low) * scale), view.Columns - 1);
    auto [it, fresh] = columns.try_emplace(c, MinMax{p.y(), p.y()});
    it->second.min = std::min(it->second.min, p.y());
    it->second.max = std::max(it->second.max, p.y());
  }
  return columns;
}

TEST_F(MissionChartTest, DrawnMinAndMaxPerColumnAreTheDatas) {
  struct Case {
    const char* name;
    std::function<std::optional<double>(int)> value;
  };
  const Case cases[] = {
      {"sine with noise", [](int n) { return 100 * std::sin(n / 700.0) + (n * 7919 % 13) - 6.0; }},
      {"rare spikes", [](int n) { return n % 9973 == 0 ? 1000.0 : 1.0; }},
      {"steps", [](int n) { return static_cast<double>(n / 5000); }},
      {"rotating, every fourth frame",
       [](int n) { return n % 4 == 1 ? std::optional<double>(n % 97) : std::nullopt; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 10^5 frames in passes of 100, 40 min apart.
    const Mission m = Passes(100000, 100, 2400, c.value);
    Plot(m, {m.Channel(0)});
    for (ChartAxis axis : {ChartAxis::Frames, ChartAxis::ReceiveTime}) {
      chart.SetAxis(axis);
      for (int zoom : {0, 6, 14}) {
        SCOPED_TRACE(zoom);
        chart.ResetView();
        Wheel(Centre() + QPoint(37, 0), zoom);
        std::vector<QPointF> data;
        for (std::size_t i = 0; i < m.Values[0].size(); ++i) {
          if (!m.Values[0][i]) continue;
          const double x = axis == ChartAxis::Frames ? static_cast<double>(i + 1) : *m.Received[i];
          data.emplace_back(x, *m.Values[0][i]);
        }
        const QList<QPointF> drawn = Probe().Points();
        const std::vector<QPointF> drawnPoints(drawn.begin(), drawn.end());
        EXPECT_EQ(ColumnsOf(drawnPoints, Columns()), ColumnsOf(data, Columns()));
        // A few hundred lines at most, however many passes are in view.
        EXPECT_LE(DrawnLines(0).size(), 400u);
      }
    }
  }
}

// A mission of many short passes: each pass has a few values, far fewer than
// the plot's columns, but the passes in view together have far more. The
// chart draws per column, not every value of every pass.
TEST_F(MissionChartTest, ManyShortPassesAreDecimatedTogether) {
  constexpr int kPasses = 2000;
  constexpr int kPerPass = 40;
  const Mission m = Passes(kPasses * kPerPass, kPerPass, 5400,
                           [](int n) { return std::optional<double>(n % 17); });
  Plot(m, {m.Channel(0)});
  ASSERT_EQ(chart.Axis(), ChartAxis::ReceiveTime);
  qsizetype drawn = 0;
  for (const ChartProbe::DrawnLine& line : DrawnLines()) drawn += line.count();
  // Each pass lies within one column: at most its first, lowest, highest and
  // last value, and the values just outside the view.
  EXPECT_LE(drawn, 4 * kPasses + 2);
  EXPECT_GT(drawn, 0);
  for (const ChartProbe::DrawnLine& line : DrawnLines()) EXPECT_FALSE(line.pointsVisible());
}

TEST_F(MissionChartTest, JoinedPassesLeaveNoVisibleLineAcrossAGap) {
  // 10^5 frames in 1000 passes: too many lines to draw one per pass.
  const Mission m = Passes(100000, 100, 2400, [](int n) { return n % 50; });
  Plot(m, {m.Channel(0)});
  ASSERT_EQ(chart.Axis(), ChartAxis::ReceiveTime);
  for (int zoom : {0, 10, 20}) {
    SCOPED_TRACE(zoom);
    chart.ResetView();
    Wheel(Centre(), zoom);
    EXPECT_LE(DrawnLines(0).size(), 400u);
    const double perSecond = chart.chart()->plotArea().width() / View().Width();
    for (const QLineF& s : Segments()) {
      // A gap between passes is drawn only when it is under 2 pixels wide.
      if (s.dx() > kReceiveGapSeconds) {
        EXPECT_LT(s.dx() * perSecond, 2.0);
      }
    }
  }
  // Zoomed in to a few passes, each has its own line.
  chart.ResetView();
  Wheel(Centre(), 24);
  EXPECT_GE(DrawnLines(0).size(), 2u);
  for (const QLineF& s : Segments()) EXPECT_LE(s.dx(), kReceiveGapSeconds);
}

TEST(ChartPlacementTest, FramesWithoutTimeAnywhereAreLeftOff) {
  const Column received = {100, std::nullopt, 104, std::nullopt, std::nullopt, 110};
  const Column valueColumn = {1, 2, 3, std::nullopt, 5, 6};
  ChartFrames frames;
  frames.ReceiveTimes = ColumnOf(received);
  frames.BusTimes = ColumnOf(received);
  const std::vector<double> values = ColumnOf(valueColumn);
  const ChartPlacement placement(frames, ChartAxis::ReceiveTime);
  ASSERT_EQ(placement.Size(), 3u);
  EXPECT_FALSE(placement.FramesInPlace());
  const std::vector<int> framesOnAxis = {placement.FrameAt(0), placement.FrameAt(1),
                                         placement.FrameAt(2)};
  EXPECT_EQ(framesOnAxis, (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(placement.PointOfFrame(3), 1u);
  EXPECT_EQ(placement.PointOfFrame(2), std::nullopt);
  EXPECT_EQ(placement.PointOfFrame(7), std::nullopt);
  const ChartLine line(placement, values);
  ASSERT_EQ(line.Series().Y.size(), 3u);
  EXPECT_EQ(line.Series().Y[0], 1);
  EXPECT_EQ(line.Series().Y[1], 3);
  EXPECT_EQ(line.Series().Y[2], 6);
  const ChartStatistics all = line.StatisticsIn(0, 1000);
  EXPECT_EQ(all.Count, 3);
  EXPECT_EQ(all.Max, 6);
  // In archive order every frame stands at its number, in place.
  const ChartPlacement order(frames, ChartAxis::Frames);
  EXPECT_TRUE(order.FramesInPlace());
  EXPECT_EQ(order.PointOfFrame(6), 5u);
  EXPECT_EQ(ChartLine(order, values).StatisticsIn(0, 10).Count, 5);
}

TEST_F(MissionChartTest, NothingToPlotSaysSo) {
  Mission m;
  m.Values.resize(1);
  Plot(m, {m.Channel(0)});
  EXPECT_EQ(chart.chart()->title(), QStringLiteral("No frames to plot"));
  EXPECT_TRUE(DrawnLines(0).empty());
  // Frames without any receive time start in archive order.
  Mission noTimes = TwoPasses();
  for (auto& t : noTimes.Received) t.reset();
  Plot(noTimes, {noTimes.Channel(0)});
  EXPECT_EQ(chart.Axis(), ChartAxis::Frames);
  EXPECT_EQ(chart.chart()->title(), QString());
  chart.SetAxis(ChartAxis::ReceiveTime);
  EXPECT_EQ(chart.chart()->title(), QStringLiteral("No frames with a receive time"));
  EXPECT_TRUE(DrawnLines(0).empty());
}

}  // namespace
}  // namespace kestrovan::ui::testing
