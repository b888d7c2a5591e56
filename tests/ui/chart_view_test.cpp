// The chart as the user sees it in a real (offscreen) window: what a re-plot
// leaves on screen, the read-out under the pointer, zoom, pan and the frame
// marker.
#include <gtest/gtest.h>

#include <QGraphicsTextItem>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "chart_probe.h"
#include "shown_window.h"

namespace kestrovan::ui::testing {
namespace {

class ChartViewTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    Open(SampleLog());
    Settle();
  }
  void Click(int channel) { Control<QRadioButton>(form, Indexed("Option1", channel))->click(); }
  QWidget* Viewport() { return Chart()->viewport(); }
};

// Each re-plot must leave nothing of the series before it: the pixels on
// screen equal a fresh paint of the window.
TEST_F(ChartViewTest, AReplotLeavesNoPixelOfTheSeriesBefore) {
  for (int channel : {16, 27, 3, 0, 25}) {
    SCOPED_TRACE(channel);
    Click(channel);
    Settle();
    EXPECT_EQ(DifferingPixels(LivePixels(form), FreshPixels(form), ChartArea()), 0);
  }
  // Several plots within one handler leave no axis, grid or label of the
  // plots before them: no more texts are drawn than for one plot (a label
  // the layout has not yet hidden for lack of room aside).
  auto shownTexts = [this] {
    int count = 0;
    for (QGraphicsItem* item : Chart()->scene()->items()) {
      if (item->isVisible() && dynamic_cast<QGraphicsTextItem*>(item) != nullptr) ++count;
    }
    return count;
  };
  const int texts = shownTexts();
  ASSERT_GT(texts, 5);
  for (int channel : {16, 3, 27, 25}) Click(channel);
  EXPECT_LE(shownTexts(), texts);
  Trigger(form, "MenuTimeToScale");
  Trigger(form, "MenuTimeToScale");
  EXPECT_LE(shownTexts(), texts);
  // A new log replots channel 0 over the old one.
  Open(Copy("ui-three-frames.txt"));
  Settle();
  EXPECT_EQ(DifferingPixels(LivePixels(form), FreshPixels(form), ChartArea()), 0);
}

// Resting on a point shows its read-out in the chart and keeps it there: the
// chart's tooltip does not replace it. Elsewhere the tooltip is the chart's.
TEST_F(ChartViewTest, TheReadOutStaysWhileThePointerRestsOnAPoint) {
  Click(16);  // Battery Voltage, measured every fourth frame
  Settle();
  const QImage before = LivePixels(form);
  const ChartProbe probe(Chart());
  const std::vector<ChartRow> rows = ChartRowsFor(form.Log().Telemetry(), 16, '.');
  std::size_t row = 0;
  while (!rows[row].Value) ++row;
  row += 4;  // a point away from the chart's edge
  const ChartRow& r = rows[row];
  ASSERT_TRUE(r.Value.has_value());
  const QPoint point = probe.PixelAtX(r.Frame);
  QTest::mouseMove(Viewport(), point);
  Settle();
  const QString expected =
      QStringLiteral("Frame #%1   BusTime %2 sec   %3 V").arg(r.Frame).arg(r.Label, r.ValueText);
  EXPECT_EQ(probe.Readout(), expected);
  const QImage withReadout = LivePixels(form);
  // The read-out is drawn: pixels of the chart changed.
  EXPECT_GT(DifferingPixels(before, withReadout, ChartArea()), 100);

  // Past the tooltip delay the read-out is still there, pixel for pixel, and
  // no tooltip covers it.
  QTest::qWait(1500);
  EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("graphical value"));
  EXPECT_EQ(probe.Readout(), expected);
  EXPECT_EQ(DifferingPixels(withReadout, LivePixels(form), ChartArea()), 0);
  // Even when the tooltip is asked for at once.
  QHelpEvent help(QEvent::ToolTip, point, Viewport()->mapToGlobal(point));
  QApplication::sendEvent(Viewport(), &help);
  EXPECT_FALSE(QToolTip::isVisible());

  // Off the points the read-out goes and the chart's tooltip comes back.
  const QPoint empty(Chart()->width() - 3, 3);
  QTest::mouseMove(Viewport(), empty);
  Settle();
  EXPECT_TRUE(probe.Readout().isEmpty());
  QHelpEvent elsewhere(QEvent::ToolTip, empty, Viewport()->mapToGlobal(empty));
  QApplication::sendEvent(Viewport(), &elsewhere);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("graphical value"));
  QToolTip::hideText();
}

}  // namespace
}  // namespace kestrovan::ui::testing
