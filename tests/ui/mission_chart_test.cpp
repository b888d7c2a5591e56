// The chart over a mission archive, fed synthetic columns: its three x axes,
// the line breaks between passes, decimation that keeps every pixel column's
// min and max, the gestures, growth, the read-out, the marker and the
// statistics over the view.
#include "ui/chart/mission_chart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <functional>
#include <map>

#include "chart_probe.h"
#include "report/number_format.h"
#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui::testing {
namespace {

using Column = std::vector<std::optional<double>>;

// 2026-12-01 10:00:00 UTC.
const double kStart = static_cast<double>(
    QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch());

// Frames in archive order with their receive times and BusTimes, and the
// channels' columns.
struct Mission {
  Column Received;
  Column BusTimes;
  std::vector<Column> Values;
  MissionFrames Frames() const { return {static_cast<int>(Received.size()), &Received, &BusTimes}; }
  MissionChannel Channel(std::size_t i, QString name = QStringLiteral("Solar"),
                         QString unit = QStringLiteral("mA")) const {
    return {static_cast<int>(i), std::move(name), std::move(unit), &Values[i]};
  }
};

// Two passes three hours apart, frames 4 s apart: frames 1..150 and
// 151..280; frames 281..300 have no receive time. BusTime counts on, but
// goes back to 50 at frame 200 (an on-board reset).
Mission TwoPasses() {
  Mission m;
  m.Values.resize(2);
  for (int n = 1; n <= 300; ++n) {
    if (n <= 150) {
      m.Received.push_back(kStart + (n - 1) * 4);
    } else if (n <= 280) {
      m.Received.push_back(kStart + 3 * 3600 + (n - 151) * 4);
    } else {
      m.Received.push_back(std::nullopt);
    }
    m.BusTimes.push_back(n < 200 ? 1000 + n * 4 : 50 + (n - 200) * 4);
    m.Values[0].push_back(20 + 10 * std::sin(n / 10.0));
    // A rotating channel: every third frame.
    m.Values[1].push_back(n % 3 == 0 ? std::optional<double>(n) : std::nullopt);
  }
  return m;
}

// `frames` frames in passes of `perPass` frames 2 s apart, `gap` seconds
// between passes, values from `value`.
Mission Passes(int frames, int perPass, double gap,
               const std::function<std::optional<double>(int)>& value) {
  Mission m;
  m.Values.resize(1);
  for (int n = 1; n <= frames; ++n) {
    const int pass = (n - 1) / perPass;
    const int inPass = (n - 1) % perPass;
    m.Received.push_back(kStart + pass * (gap + perPass * 2.0) + inPass * 2.0);
    m.BusTimes.push_back(pass * (gap + perPass * 2.0) + inPass * 2.0);
    m.Values[0].push_back(value(n));
  }
  return m;
}

class MissionChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(900, 420);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  }
  void Plot(const Mission& m, std::vector<MissionChannel> channels,
            MissionChart::Change change = MissionChart::Change::NewFrames) {
    chart.Plot(std::move(channels), m.Frames(), change);
    QApplication::processEvents();
  }
  ChartProbe Probe() { return ChartProbe(&chart); }
  QCategoryAxis* XAxis() {
    for (QAbstractAxis* axis : chart.chart()->axes(Qt::Horizontal))
      if (axis->isVisible()) return qobject_cast<QCategoryAxis*>(axis);
    return nullptr;
  }
  XRange View() { return {XAxis()->min(), XAxis()->max()}; }
  QAction* Action(const char* name) { return chart.findChild<QAction*>(QLatin1String(name)); }
  // The pixel columns of the plot over the view, as the chart decimates.
  DecimationView Columns() {
    return {View().Low, View().High, static_cast<int>(chart.chart()->plotArea().width())};
  }
  QPoint PixelOf(QPointF value, int channel = 0) {
    return Probe().PixelOf(value, channel).toPoint();
  }
  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, chart.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.viewport(), &wheel);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(chart.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(chart.viewport(), from + (to - from) * step / 4);
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, Qt::NoModifier, to);
  }
  QPoint Centre() { return chart.chart()->plotArea().center().toPoint(); }
  // The lines drawn for a channel; the chart keeps lines it does not need
  // now, empty.
  std::vector<QLineSeries*> DrawnLines(int channel = 0) {
    std::vector<QLineSeries*> lines = Probe().LinesOf(channel);
    std::erase_if(lines, [](QLineSeries* line) { return line->count() == 0; });
    return lines;
  }
  // Every segment the chart draws for a channel.
  std::vector<QLineF> Segments(int channel = 0) {
    std::vector<QLineF> segments;
    for (QLineSeries* line : Probe().LinesOf(channel)) {
      const QList<QPointF> points = line->points();
      for (qsizetype i = 1; i < points.size(); ++i) segments.emplace_back(points[i - 1], points[i]);
    }
    return segments;
  }

  MissionChart chart;
};

TEST_F(MissionChartTest, EachAxisHasItsTitleAndTicksOnRoundSteps) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0)});
  // Frames with a receive time: receive time is where a new archive starts.
  EXPECT_EQ(chart.Axis(), MissionAxis::ReceiveTime);
  EXPECT_TRUE(Action("MenuAxisReceived")->isChecked());

  struct Case {
    const char* action;
    MissionAxis axis;
    QString titleStart;
    double step;  // every tick is a multiple of it
  };
  const Case cases[] = {
      {"MenuAxisFrames", MissionAxis::FrameNumber, QStringLiteral("Frame (archive order)"), 10},
      {"MenuAxisReceived", MissionAxis::ReceiveTime, QStringLiteral("Received (UTC) [MM-DD hh:mm]"),
       600},
      {"MenuAxisBusTime", MissionAxis::BusTime, QStringLiteral("BusTime [days hh:mm"), 60},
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
  chart.SetAxis(MissionAxis::FrameNumber);
  QList<QPointF> points = Probe().Points();
  ASSERT_FALSE(points.isEmpty());
  EXPECT_EQ(points.back().x(), 300);
  EXPECT_EQ(points.size(), 300);  // 300 points: every one is drawn

  chart.SetAxis(MissionAxis::ReceiveTime);
  points = Probe().Points();
  // The two passes stand a few pixels wide each: decimated per column, from
  // the 280 frames with a receive time only.
  EXPECT_GT(points.size(), 0);
  EXPECT_LE(points.size(), 280);
  for (const QPointF& p : points) EXPECT_LE(p.x(), *m.Received[279]);
  // Frame 290 has no receive time: no marker on this axis; on the frame axis it has one.
  chart.SetMarkedFrame(290);
  EXPECT_EQ(Probe().MarkerX(), -1);
  chart.SetAxis(MissionAxis::FrameNumber);
  EXPECT_NEAR(Probe().MarkerX(), PixelOf(QPointF(290, *m.Values[0][289])).x(), 1);
}

TEST_F(MissionChartTest, NoLineCrossesAPassGap) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0), m.Channel(1, QStringLiteral("Rot"), QStringLiteral("V"))});
  struct Case {
    MissionAxis axis;
    double maxGap;
    std::size_t lines;
  };
  // Archive order joins every value; received after a 30 min silence, and
  // BusTime going back or jumping more than 300 s, start a new line.
  const Case cases[] = {{MissionAxis::FrameNumber, 1e300, 1},
                        {MissionAxis::ReceiveTime, kReceiveGapSeconds, 2},
                        {MissionAxis::BusTime, kPassBreakSeconds, 2}};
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
    for (MissionAxis axis : {MissionAxis::FrameNumber, MissionAxis::ReceiveTime}) {
      chart.SetAxis(axis);
      for (int zoom : {0, 6, 14}) {
        SCOPED_TRACE(zoom);
        chart.ResetView();
        Wheel(Centre() + QPoint(37, 0), zoom);
        std::vector<QPointF> data;
        for (std::size_t i = 0; i < m.Values[0].size(); ++i) {
          if (!m.Values[0][i]) continue;
          const double x =
              axis == MissionAxis::FrameNumber ? static_cast<double>(i + 1) : *m.Received[i];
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
  ASSERT_EQ(chart.Axis(), MissionAxis::ReceiveTime);
  qsizetype drawn = 0;
  for (QLineSeries* line : DrawnLines()) drawn += line->count();
  // Each pass lies within one column: at most its first, lowest, highest and
  // last value, and the values just outside the view.
  EXPECT_LE(drawn, 4 * kPasses + 2);
  EXPECT_GT(drawn, 0);
  for (QLineSeries* line : DrawnLines()) EXPECT_FALSE(line->pointsVisible());
}

TEST_F(MissionChartTest, JoinedPassesLeaveNoVisibleLineAcrossAGap) {
  // 10^5 frames in 1000 passes: too many lines to draw one per pass.
  const Mission m = Passes(100000, 100, 2400, [](int n) { return n % 50; });
  Plot(m, {m.Channel(0)});
  ASSERT_EQ(chart.Axis(), MissionAxis::ReceiveTime);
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

TEST_F(MissionChartTest, ZoomPanBoxAndResetWork) {
  const Mission m = Passes(100000, 100, 2400, [](int n) { return n % 50; });
  Plot(m, {m.Channel(0)});
  chart.SetAxis(MissionAxis::FrameNumber);
  const XRange whole = View();
  EXPECT_EQ(whole.Low, 0.5);
  EXPECT_EQ(whole.High, 100000.5);
  Wheel(Centre(), 3);
  const XRange zoomed = View();
  EXPECT_NEAR(zoomed.Width(), whole.Width() * std::pow(kZoomPerNotch, 3), 1);
  Drag(Centre(), Centre() + QPoint(100, 0));
  EXPECT_LT(View().Low, zoomed.Low);  // dragged right: earlier frames
  EXPECT_NEAR(View().Width(), zoomed.Width(), 1e-6);
  // Zoomed in as far as it goes: a few frames.
  Wheel(Centre(), 200);
  EXPECT_NEAR(View().Width(), kMinRowsInView, 1e-9);
  QTest::mouseDClick(chart.viewport(), Qt::LeftButton, Qt::NoModifier, Centre());
  EXPECT_EQ(View(), whole);
  Wheel(Centre(), 4);
  Action("ShowWholeArchive")->trigger();
  EXPECT_EQ(View(), whole);
  // A Shift+drag shows the box's frames.
  const QRectF plot = chart.chart()->plotArea();
  QTest::mousePress(chart.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(static_cast<int>(plot.left() + plot.width() / 4), 100));
  QTest::mouseMove(chart.viewport(), QPoint(static_cast<int>(plot.left() + plot.width() / 2), 150));
  QTest::mouseRelease(chart.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(static_cast<int>(plot.left() + plot.width() / 2), 150));
  EXPECT_NEAR(View().Low, whole.Low + whole.Width() / 4, whole.Width() / 100);
  EXPECT_NEAR(View().High, whole.Low + whole.Width() / 2, whole.Width() / 100);
}

TEST_F(MissionChartTest, GrewKeepsTheViewUnlessItShowedTheEnd) {
  Mission m = Passes(1000, 100, 2400, [](int n) { return n % 50; });
  Plot(m, {m.Channel(0)});
  chart.SetAxis(MissionAxis::FrameNumber);
  Wheel(Centre(), 5);
  const XRange middle = View();
  Mission grown = Passes(1200, 100, 2400, [](int n) { return n % 50; });
  Plot(grown, {grown.Channel(0)}, MissionChart::Change::Grew);
  EXPECT_EQ(View(), middle);
  // At the end, the view moves on with it.
  Drag(Centre(), Centre() - QPoint(2000, 0));
  EXPECT_DOUBLE_EQ(View().High, 1200.5);
  const double width = View().Width();
  Mission more = Passes(1500, 100, 2400, [](int n) { return n % 50; });
  Plot(more, {more.Channel(0)}, MissionChart::Change::Grew);
  EXPECT_DOUBLE_EQ(View().High, 1500.5);
  EXPECT_NEAR(View().Width(), width, 1e-6);
  // Another channel of the same frames keeps the view too; a new archive does not.
  Plot(more, {more.Channel(0, QStringLiteral("Other"))}, MissionChart::Change::SameFrames);
  EXPECT_DOUBLE_EQ(View().High, 1500.5);
  EXPECT_NEAR(View().Width(), width, 1e-6);
  Plot(more, {more.Channel(0)}, MissionChart::Change::NewFrames);
  EXPECT_EQ(chart.Axis(), MissionAxis::ReceiveTime);
  EXPECT_EQ(View().Width(), XAxis()->max() - XAxis()->min());
  EXPECT_LE(View().Low, *more.Received.front());
  EXPECT_GE(View().High, *more.Received.back());
}

TEST_F(MissionChartTest, ClickReadoutAndMarkerFindTheFrame) {
  const Mission m = TwoPasses();
  Plot(m, {m.Channel(0)});
  // Zoomed in on the start of the first pass: points stand apart.
  chart.SetAxis(MissionAxis::ReceiveTime);
  const QRectF plot = chart.chart()->plotArea();
  Wheel(QPoint(static_cast<int>(plot.left()) + 1, Centre().y()), 14);
  ASSERT_FALSE(DrawnLines(0).empty());
  EXPECT_TRUE(DrawnLines(0).front()->pointsVisible());

  const int frame = 12;
  const QPointF value(*m.Received[frame - 1], *m.Values[0][frame - 1]);
  ASSERT_TRUE(View().Contains(value.x()));
  const QPoint at = PixelOf(value);
  QSignalSpy chosen(&chart, &MissionChart::FrameChosen);
  QTest::mouseMove(chart.viewport(), at);
  QTest::qWait(50);
  QHelpEvent help(QEvent::ToolTip, at, chart.viewport()->mapToGlobal(at));
  QApplication::sendEvent(chart.viewport(), &help);
  EXPECT_EQ(Probe().Readout(),
            QStringLiteral("Frame #12   2026-12-01 10:00:44 UTC   %1 mA")
                .arg(QString::fromStdString(kestrovan::FormatGeneral(value.y()))));
  QTest::mouseClick(chart.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.front().front().toInt(), frame);

  chart.SetMarkedFrame(frame);
  EXPECT_NEAR(Probe().MarkerX(), at.x(), 1);
  chart.SetMarkedFrame(250);  // out of view
  EXPECT_EQ(Probe().MarkerX(), -1);

  // On BusTime, the read-out says the BusTime; with two channels, it names them.
  Plot(m, {m.Channel(0), m.Channel(1, QStringLiteral("Rot"), QStringLiteral("V"))},
       MissionChart::Change::SameFrames);
  chart.SetAxis(MissionAxis::BusTime);
  const QPointF onBusTime(*m.BusTimes[frame - 1], *m.Values[0][frame - 1]);
  Wheel(QPoint(PixelOf(onBusTime).x(), Centre().y()), 14);
  ASSERT_TRUE(View().Contains(onBusTime.x())) << View().Low << " " << View().High;
  const QPoint there = PixelOf(onBusTime);
  QTest::mouseMove(chart.viewport(), there);
  QHelpEvent help2(QEvent::ToolTip, there, chart.viewport()->mapToGlobal(there));
  QApplication::sendEvent(chart.viewport(), &help2);
  EXPECT_EQ(Probe().Readout(),
            QStringLiteral("Solar:   Frame #12   BusTime 1048 sec   %1 mA")
                .arg(QString::fromStdString(kestrovan::FormatGeneral(onBusTime.y()))));
}

TEST_F(MissionChartTest, LegendCountsTheValuesInView) {
  const Mission m = Passes(100000, 100, 2400, [](int n) { return n % 4 == 0 ? n : 0; });
  Plot(m, {m.Channel(0)});
  chart.SetAxis(MissionAxis::FrameNumber);
  // The statistics of the frames in view, from the data.
  auto truth = [&m](XRange view) {
    ChartStatistics s;
    double sum = 0;
    for (int n = 1; n <= 100000; ++n) {
      if (!view.Contains(n)) continue;
      const double v = *m.Values[0][static_cast<std::size_t>(n - 1)];
      s.Min = s.Count == 0 ? v : std::min(s.Min, v);
      s.Max = s.Count == 0 ? v : std::max(s.Max, v);
      sum += v;
      ++s.Count;
    }
    s.Mean = sum / s.Count;
    return s;
  };
  ASSERT_EQ(Probe().Legend().size(), 1);
  EXPECT_EQ(Probe().Legend().front().toStdString(),
            "Solar [mA]      count 100000   min 0   mean 12500.5   max 100000");
  chart.SetDecimalSeparator(',');
  for (int notches : {10, 3, 20}) {
    SCOPED_TRACE(notches);
    Wheel(Centre() + QPoint(notches * 7, 0), notches);
    const ChartStatistics inView = truth(View());
    EXPECT_LT(inView.Count, 100000);
    EXPECT_EQ(Probe().Legend().front().toStdString(),
              (QStringLiteral("Solar [mA]      ") + StatisticsLine(inView, ',')).toStdString());
    // y fits the values in view.
    const QValueAxis* y = Probe().YAxisOf(0);
    EXPECT_LE(y->min(), inView.Min);
    EXPECT_GE(y->max(), inView.Max);
    EXPECT_LT(y->max(), 100000);
  }
}

// Frames without a receive time in the middle of the archive (an import of
// a log without timestamps between two with them) are left off that axis,
// and every other frame keeps its own value.
TEST(MissionPlacementTest, FramesWithoutTimeAnywhereAreLeftOff) {
  const Column received = {100, std::nullopt, 104, std::nullopt, std::nullopt, 110};
  const Column values = {1, 2, 3, std::nullopt, 5, 6};
  const MissionFrames frames{6, &received, &received};
  const MissionPlacement placement(frames, MissionAxis::ReceiveTime);
  ASSERT_EQ(placement.Size(), 3u);
  EXPECT_FALSE(placement.FramesInPlace());
  const std::vector<int> framesOnAxis = {placement.FrameAt(0), placement.FrameAt(1),
                                         placement.FrameAt(2)};
  EXPECT_EQ(framesOnAxis, (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(placement.PointOfFrame(3), 1u);
  EXPECT_EQ(placement.PointOfFrame(2), std::nullopt);
  EXPECT_EQ(placement.PointOfFrame(7), std::nullopt);
  const MissionLine line(placement, values);
  ASSERT_EQ(line.Series().Y.size(), 3u);
  EXPECT_EQ(line.Series().Y[0], 1);
  EXPECT_EQ(line.Series().Y[1], 3);
  EXPECT_EQ(line.Series().Y[2], 6);
  const ChartStatistics all = line.StatisticsIn(0, 1000);
  EXPECT_EQ(all.Count, 3);
  EXPECT_EQ(all.Max, 6);
  // In archive order every frame stands at its number, in place.
  const MissionPlacement order(frames, MissionAxis::FrameNumber);
  EXPECT_TRUE(order.FramesInPlace());
  EXPECT_EQ(order.PointOfFrame(6), 5u);
  EXPECT_EQ(MissionLine(order, values).StatisticsIn(0, 10).Count, 5);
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
  EXPECT_EQ(chart.Axis(), MissionAxis::FrameNumber);
  EXPECT_EQ(chart.chart()->title(), QString());
  chart.SetAxis(MissionAxis::ReceiveTime);
  EXPECT_EQ(chart.chart()->title(), QStringLiteral("No frames with a receive time"));
  EXPECT_TRUE(DrawnLines(0).empty());
}

}  // namespace
}  // namespace kestrovan::ui::testing
