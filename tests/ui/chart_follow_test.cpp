// The chart while the log is followed: a new frame keeps the view the user
// chose (it moves on only when the view showed the end of the log), and a
// look that brings nothing new for the chart leaves it alone.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QWheelEvent>
#include <fstream>

#include "chart_probe.h"
#include "shown_window.h"
#include "support/frame_encoder.h"

namespace kestrovan::ui::testing {
namespace {

std::string FrameLine(std::uint32_t n) {
  return kestrovan::testing::CountingFrameLine(n) + "\r\n";
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

class ChartFollowTest : public ShownWindowTest {
 protected:
  void OpenFrames(std::uint32_t count) {
    log = dir.filePath(QStringLiteral("pass.txt")).toStdString();
    std::string text;
    for (std::uint32_t n = 1; n <= count; ++n) text += FrameLine(n);
    WriteBytes(QString::fromStdString(log), QByteArray::fromStdString(text));
    Open(QString::fromStdString(log));
    // Median Crd Temp: every frame carries it.
    Control<QRadioButton>(form, "Option1(25)")->click();
    Settle();
  }
  // A writer adds frames first..last; the window looks.
  void Arrive(std::uint32_t first, std::uint32_t last) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    for (std::uint32_t n = first; n <= last; ++n) out << FrameLine(n);
    out.close();
    form.LookAtFollowedLog();
    Settle();
  }
  ChartProbe Probe() { return ChartProbe(Chart()); }
  XRange View() { return Probe().View(); }
  void Wheel(QPoint at, int notches) {
    QWidget* viewport = Chart()->viewport();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  QPoint PixelAtX(double x) { return Probe().PixelAtX(x); }

  std::string log;
};

TEST_F(ChartFollowTest, ANewFrameKeepsTheViewUnlessItShowedTheEnd) {
  for (const bool toScale : {false, true}) {
    SCOPED_TRACE(toScale ? "to scale" : "frames");
    OpenFrames(40);
    if (Probe().TimeToScale() != toScale) Trigger(form, "MenuTimeToScale");
    Settle();
    // The whole log stays whole.
    Arrive(41, 41);
    EXPECT_EQ(View(), FullRangeOf(ChartRowsFor(form.Log().Telemetry(), 25, '.'), toScale));
    EXPECT_EQ(Probe().Points().size(), 41);

    // A view in the middle stays where it is.
    const double wholeWidth = View().Width();
    Wheel(PixelAtX(toScale ? 200 : 20), 6);
    const XRange middle = View();
    ASSERT_LT(middle.Width(), wholeWidth / 2);
    Arrive(42, 43);
    EXPECT_EQ(Probe().Points().size(), 43);
    EXPECT_NEAR(View().Low, middle.Low, 1e-9);
    EXPECT_NEAR(View().High, middle.High, 1e-9);

    // A view at the end moves on with the end, as wide as it was.
    const double width = View().Width();
    const XRange whole = FullRangeOf(ChartRowsFor(form.Log().Telemetry(), 25, '.'), toScale);
    Chart()->setFocus();
    for (int i = 0; i < 20 && View().High < whole.High - 1e-9; ++i) {
      QTest::mousePress(Chart()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
      QTest::mouseMove(Chart()->viewport(), QPoint(250, 100));
      QTest::mouseMove(Chart()->viewport(), QPoint(100, 100));
      QTest::mouseRelease(Chart()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    }
    ASSERT_NEAR(View().High, whole.High, 1e-6);
    Arrive(44, 45);
    const XRange grown = FullRangeOf(ChartRowsFor(form.Log().Telemetry(), 25, '.'), toScale);
    EXPECT_NEAR(View().High, grown.High, 1e-6);
    EXPECT_NEAR(View().Width(), width, 1e-6);
    if (toScale) Trigger(form, "MenuTimeToScale");
  }
}

// Past frame 999 the chart goes on taking the new frames of a followed log.
TEST_F(ChartFollowTest, FramesPast999AreDrawnAsTheyArrive) {
  OpenFrames(1001);
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 1001"));
  EXPECT_EQ(View(), FullRangeOf(ChartRowsFor(form.Log().Telemetry(), 25, '.'), false));
  const double before = View().High;
  Arrive(1002, 1003);
  EXPECT_EQ(ChartRowsFor(form.Log().Telemetry(), 25, '.').size(), 1003u);
  EXPECT_EQ(View(), FullRangeOf(ChartRowsFor(form.Log().Telemetry(), 25, '.'), false));
  EXPECT_GT(View().High, before);
}

}  // namespace
}  // namespace kestrovan::ui::testing
