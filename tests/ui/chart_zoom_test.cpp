// Zooming and panning the chart with the mouse, the frame marker, a click on
// a point, and BusTime to scale with the gaps between passes.
#include <gtest/gtest.h>

#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <functional>

#include "chart_probe.h"
#include "shown_window.h"
#include "ui/chart/chart_ticks.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui::testing {
namespace {

// The sample log: frames 1..40 are pass 1, 41..82 pass 2, 83..120 pass 3;
// frames of a pass are about ten seconds apart, passes nearly two hours.
constexpr int kPassOneEnd = 40;

class ChartZoomTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    Open(SampleLog());
    // Median Crd Temp: every frame carries it, so row i is frame i + 1.
    Control<QRadioButton>(form, "Option1(25)")->click();
    Settle();
  }
  QWidget* Viewport() { return Chart()->viewport(); }
  ChartProbe Probe() { return ChartProbe(Chart()); }
  // Median Crd Temp is measured in every frame: its point of frame n.
  QPoint PointOf(int frame) {
    const bool toScale = Probe().TimeToScale();
    const double x =
        toScale ? form.Log().Telemetry().Frames[static_cast<std::size_t>(frame)].BusTime : frame;
    return Probe().PixelAtX(x);
  }
  double Width() { return Probe().View().Width(); }
  XRange WholeLog() { return FullRangeOf(Rows(), Probe().TimeToScale()); }
  std::vector<ChartRow> Rows() { return ChartRowsFor(form.Log().Telemetry(), 25, '.'); }
  QMenu* ChartMenu() { return Control<QMenu>(form, "ChartMenu"); }
  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
  }
  void Drag(QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QTest::mousePress(Viewport(), button, modifiers, from);
    for (int step = 1; step <= 4; ++step) {
      QTest::mouseMove(Viewport(), from + (to - from) * step / 4);
    }
    QTest::mouseRelease(Viewport(), button, modifiers, to);
  }
  // The frames whose points are in view.
  std::vector<int> FramesInView() {
    std::vector<int> frames;
    const XRange view = Probe().View();
    for (const ChartRow& row : Rows()) {
      if (view.Contains(XOf(row, Probe().TimeToScale()))) frames.push_back(row.Frame);
    }
    return frames;
  }
};

TEST_F(ChartZoomTest, TheWheelZoomsAroundThePointerAndEscapeOrDoubleClickShowTheWholeLog) {
  EXPECT_EQ(Probe().View(), WholeLog());
  const QPoint at = PointOf(100);
  Wheel(at, 3);
  EXPECT_NEAR(Width(), 120 * 0.8 * 0.8 * 0.8, 1e-9);
  // The frame under the pointer stays under it.
  EXPECT_NEAR(PointOf(100).x(), at.x(), 1);
  // Zooming out goes no further than the whole log.
  Wheel(at, -10);
  EXPECT_EQ(Probe().View(), WholeLog());

  for (const char* how : {"escape", "double-click"}) {
    SCOPED_TRACE(how);
    Wheel(PointOf(20), 4);
    ASSERT_LT(Width(), 60);
    if (QLatin1String(how) == QLatin1String("escape")) {
      QTest::keyClick(Control<QWidget>(form, "Text1(3)"), Qt::Key_Escape);
    } else {
      QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(20));
    }
    EXPECT_EQ(Probe().View(), WholeLog());
  }
}

TEST_F(ChartZoomTest, YFitsTheValuesInView) {
  auto* y = Probe().YAxisOf(0);
  for (int zoomTo : {10, 60, 110}) {
    SCOPED_TRACE(zoomTo);
    Trigger(form, "ResetZoom");
    Wheel(PointOf(zoomTo), 6);
    double low = 1e300;
    double high = -1e300;
    for (int frame : FramesInView()) {
      const double v = *Rows()[static_cast<std::size_t>(frame - 1)].Value;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_LE(y->min(), low);
    EXPECT_GE(y->max(), high);
    // Nicely rounded, but not much wider than what is in view.
    EXPECT_LT(y->max() - y->min(), 4 * std::max(1.0, high - low));
  }
}

TEST_F(ChartZoomTest, ADragPansAndAShiftOrRightDragZoomsToABox) {
  Wheel(PointOf(60), 4);
  const XRange before = Probe().View();
  Drag(PointOf(60), PointOf(60) - QPoint(120, 0), Qt::LeftButton, Qt::NoModifier);
  EXPECT_GT(Probe().View().Low, before.Low + 2);  // later frames came into view
  EXPECT_NEAR(Width(), before.Width(), 1e-9);
  // The marker and point of frame 1 were not touched by the drag.
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 120);
  EXPECT_EQ(Control<QScrollBar>(form, "HScroll1")->value(), 1);

  for (const auto& [button, modifiers] :
       {std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)},
        std::pair{Qt::RightButton, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
    Trigger(form, "ResetZoom");
    const QRectF plot = Chart()->chart()->plotArea();
    const QPoint from(PointOf(30).x(), static_cast<int>(plot.top() + plot.height() * 0.25));
    const QPoint to(PointOf(50).x(), static_cast<int>(plot.top() + plot.height() * 0.75));
    const auto* y = Probe().YAxisOf(0);
    const double span = y->max() - y->min();
    const double top = y->max() - 0.25 * span;
    const double bottom = y->max() - 0.75 * span;
    Drag(from, to, button, modifiers);
    EXPECT_NEAR(Probe().View().Low, 30, 0.2);
    EXPECT_NEAR(Probe().View().High, 50, 0.2);
    EXPECT_NEAR(y->max(), top, span * 0.02);
    EXPECT_NEAR(y->min(), bottom, span * 0.02);
    // The box's edges are not round, its ticks are: multiples of 1, 2 or 5
    // times a power of ten.
    EXPECT_EQ(y->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(y->tickAnchor(), 0);
    EXPECT_EQ(y->tickInterval(), NiceStep(y->tickInterval() * 0.99, 1));
    EXPECT_LE((y->max() - y->min()) / y->tickInterval(), 8);
    EXPECT_FALSE(ChartMenu()->isVisible());
  }
  // A right click without a drag opens the chart's menu.
  QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, PointOf(40));
  EXPECT_TRUE(ChartMenu()->isVisible());
  ChartMenu()->close();
}

TEST_F(ChartZoomTest, TheMarkerStandsAtTheShownFrameAndAClickOnAPointShowsItsFrame) {
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  bar->setValue(30);
  Settle();
  EXPECT_NEAR(Probe().MarkerX(), PointOf(30).x(), 1);
  // The marker is drawn: its dark red dashes are in the column on screen.
  const QImage live = LivePixels(form);
  const int column = Chart()->mapTo(&form, QPoint(static_cast<int>(Probe().MarkerX()), 0)).x();
  int red = 0;
  for (int yy = ChartArea().top(); yy <= ChartArea().bottom(); ++yy) {
    for (int x = column - 1; x <= column + 1; ++x) {
      const QRgb p = live.pixel(x, yy);
      if (qRed(p) > 150 && qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60) ++red;
    }
  }
  EXPECT_GT(red, 20);

  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(77));
  EXPECT_EQ(bar->value(), 77);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#77 / 120"));
  EXPECT_NEAR(Probe().MarkerX(), PointOf(77).x(), 1);
  // A click beside every point changes nothing.
  const QRectF plot = Chart()->chart()->plotArea();
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(PointOf(20).x(), static_cast<int>(plot.top()) + 2));
  EXPECT_EQ(bar->value(), 77);
  // Out of view, the marker is not drawn.
  Wheel(PointOf(10), 8);
  EXPECT_LT(Probe().MarkerX(), 0);
}

// The narrowest view is a few frames along the frame axis and twenty
// seconds to scale, each on its own axis.
TEST_F(ChartZoomTest, TheNarrowestViewIsThreeFramesOrTwentySeconds) {
  Wheel(PointOf(60), 60);
  EXPECT_NEAR(Width(), kMinRowsInView, 1e-6);
  QTest::keyClick(&form, Qt::Key_Escape);
  Trigger(form, "MenuTimeToScale");
  Settle();
  ASSERT_TRUE(Probe().TimeToScale());
  Wheel(PointOf(60), 60);
  EXPECT_NEAR(Width(), kMinSecondsInView, 1e-6);
}

// The marker stands at every frame, the last one too, also in a log of one
// frame, along the frame axis and to scale.
TEST_F(ChartZoomTest, TheMarkerStandsAtTheLastFrameAndInALogOfOneFrame) {
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  for (const bool toScale : {false, true}) {
    SCOPED_TRACE(toScale ? "to scale" : "frames");
    if (Probe().TimeToScale() != toScale) Trigger(form, "MenuTimeToScale");
    bar->setValue(120);
    Settle();
    EXPECT_NEAR(Probe().MarkerX(), PointOf(120).x(), 1);
  }
  Trigger(form, "MenuTimeToScale");
  const QString one = dir.filePath(QStringLiteral("one-frame.txt"));
  WriteBytes(one, "kestrovan.org 07000000000000000000000000000000000000050000000000\r\n");
  Open(one);
  Control<QRadioButton>(form, "Option1(25)")->click();
  Settle();
  for (const bool toScale : {false, true}) {
    SCOPED_TRACE(toScale ? "one frame to scale" : "one frame");
    if (Probe().TimeToScale() != toScale) Trigger(form, "MenuTimeToScale");
    Settle();
    EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));
    EXPECT_NEAR(Probe().MarkerX(), PointOf(1).x(), 1);
  }
}

TEST_F(ChartZoomTest, TimeToScaleShowsThePassGapsWithoutALineAcrossThem) {
  EXPECT_FALSE(Probe().TimeToScale());  // evenly spaced rows by default
  EXPECT_FALSE(Control<QAction>(form, "MenuTimeToScale")->isChecked());
  ASSERT_NE(Probe().FrameAxis(), nullptr);
  const QPoint rowEnd = PointOf(kPassOneEnd);
  const QPoint rowNext = PointOf(kPassOneEnd + 1);

  Trigger(form, "MenuTimeToScale");
  Settle();
  ASSERT_TRUE(Probe().TimeToScale());
  EXPECT_TRUE(Control<QAction>(form, "MenuTimeToScale")->isChecked());
  EXPECT_EQ(Probe().FrameAxis(), nullptr);
  ASSERT_NE(Probe().TimeAxis(), nullptr);
  // Days and clock time at round steps, also zoomed in to seconds.
  EXPECT_EQ(Probe().TimeAxis()->titleText(), QStringLiteral("BusTime [days hh:mm]"));
  const QRegularExpression clock(QStringLiteral("^\\d\\dd \\d\\d:\\d\\d(:\\d\\d)?$"));
  auto expectRoundClockTicks = [this, &clock] {
    QCategoryAxis* axis = Probe().TimeAxis();
    const QStringList labels = axis->categoriesLabels();
    ASSERT_GE(labels.size(), 2);
    const double step = axis->endValue(labels[1]) - axis->endValue(labels[0]);
    EXPECT_EQ(step, TimeStep(step * 2, 2)) << step;  // one of the clock's round steps
    for (const QString& label : labels) {
      EXPECT_TRUE(clock.match(label).hasMatch()) << label.toStdString();
      EXPECT_EQ(std::fmod(axis->endValue(label), step), 0) << label.toStdString();
    }
  };
  expectRoundClockTicks();
  Wheel(PointOf(20), 25);
  expectRoundClockTicks();
  EXPECT_EQ(Probe().TimeAxis()->titleText(), QStringLiteral("BusTime [days hh:mm:ss]"));
  QTest::keyClick(&form, Qt::Key_Escape);
  // One line per pass, the points at their BusTime.
  const std::vector<ChartProbe::DrawnLine> lines = Probe().LinesOf(0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].count(), kPassOneEnd);
  EXPECT_EQ(lines[0].at(0).x(), form.Log().Telemetry().Frames[1].BusTime);
  EXPECT_EQ(lines[0].count() + lines[1].count() + lines[2].count(), 120);

  // In rows the two frames stand side by side; to scale the pass gap opens
  // between them, and no pixel of the line crosses it.
  EXPECT_LT(rowNext.x() - rowEnd.x(), 10);
  const QPoint end = PointOf(kPassOneEnd);
  const QPoint next = PointOf(kPassOneEnd + 1);
  EXPECT_GT(next.x() - end.x(), 100);
  const QImage live = LivePixels(form);
  const QRectF plot = Chart()->chart()->plotArea();
  int linePixels = 0;
  for (int x = end.x() + 10; x <= next.x() - 10; ++x) {
    for (int yy = static_cast<int>(plot.top()); yy < static_cast<int>(plot.bottom()); ++yy) {
      const QRgb p = live.pixel(Chart()->mapTo(&form, QPoint(x, yy)));
      if (qBlue(p) > 150 && qRed(p) < 120 && qGreen(p) > 100 && qGreen(p) < 200) ++linePixels;
    }
  }
  EXPECT_EQ(linePixels, 0);

  // A click still finds the frame; the context menu's entry is the same one.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, next);
  EXPECT_EQ(Control<QScrollBar>(form, "HScroll1")->value(), kPassOneEnd + 1);
  EXPECT_TRUE(ChartMenu()->actions().contains(Control<QAction>(form, "MenuTimeToScale")));
  Trigger(form, "MenuTimeToScale");
  EXPECT_FALSE(Probe().TimeToScale());
  EXPECT_EQ(Probe().LinesOf(0).size(), 1u);
}

TEST_F(ChartZoomTest, PointsAreDrawnOnceTheyStandAFewPixelsApart) {
  // 999 frames ten seconds apart: in the whole log the points would touch.
  QByteArray log;
  for (int n = 1; n <= 999; ++n) {
    const int busTime = n * 10;
    // BusTime is the first three bytes, low byte first.
    log += QByteArray("kestrovan.org ") +
           QString::asprintf("%02X%02X%02X", busTime & 0xFF, (busTime >> 8) & 0xFF,
                             (busTime >> 16) & 0xFF)
               .toLatin1() +
           "0000000000000000000000000000000004000000000000\r\n";
  }
  const QString path = dir.filePath(QStringLiteral("long-pass.txt"));
  WriteBytes(path, log);
  Open(path);
  Control<QRadioButton>(form, "Option1(25)")->click();
  Settle();
  ASSERT_EQ(Probe().FramesAlongX(), 999);
  auto pointsVisible = [this] { return Probe().LinesOf(0).front().pointsVisible(); };
  EXPECT_FALSE(pointsVisible());
  Wheel(PointOf(500), 12);  // about 70 frames in view
  EXPECT_TRUE(pointsVisible());
  // The read-out and a click find a point either way.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(pointsVisible());
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(600));
  EXPECT_EQ(Control<QScrollBar>(form, "HScroll1")->value(), 600);
}

// Every way of going to another frame brings it into the chart's view, at
// the same zoom, so that its marker shows; the frame shown again (other
// limits) leaves the view where the user put it.
TEST_F(ChartZoomTest, TheChartFollowsTheShownFrame) {
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  struct Case {
    const char* how;
    std::function<void()> go;
    int frame;
  };
  const Case cases[] = {
      {"a step past the view's right edge", [bar] { bar->setValue(21); }, 21},
      {"End", [this] { QTest::keyClick(&form, Qt::Key_End); }, 120},
      {"Home", [this] { QTest::keyClick(&form, Qt::Key_Home); }, 1},
      {"F8 to the next frame beyond its limits",
       [this] {
         form.UseLimitsFile(KESTROVAN_EXAMPLES "/limits.toml");
         Trigger(form, "MenuNextViolation");
       },
       71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bar->setValue(15);
    Chart()->ShowFrames(10, 20);
    const double width = Width();
    c.go();
    ASSERT_EQ(bar->value(), c.frame);
    EXPECT_TRUE(Probe().View().Contains(c.frame));
    EXPECT_GE(Probe().MarkerX(), 0);
    EXPECT_NEAR(Width(), width, 1e-9);
  }
  // Shown again under other limits: the view stays.
  Chart()->ShowFrames(10, 20);
  const XRange view = Probe().View();
  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(Probe().View(), view);
}

}  // namespace
}  // namespace kestrovan::ui::testing
