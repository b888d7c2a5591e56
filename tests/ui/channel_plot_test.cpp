// Choosing a channel with its option button, and the chart of that channel.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "chart_probe.h"
#include "report/value_explanation.h"
#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

class ChannelPlotTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open(Copy("ui-three-frames.txt"));
  }
  void Click(int channel) { Control<QRadioButton>(form, Indexed("Option1", channel))->click(); }
  ChannelChart* Chart() { return Control<ChannelChart>(form, "MSChart1"); }
  QString Caption() { return Control<QGroupBox>(form, "Frame1")->title(); }
  std::vector<QPointF> Points() {
    const QList<QPointF> points = ChartProbe(Chart()).Points(0);
    return {points.begin(), points.end()};
  }
  std::vector<ChartRow> RowsOf(int channel) {
    return ChartRowsFor(form.Log().Telemetry(), channel, '.');
  }
  // The read-out while the pointer rests on the point of frame n.
  static QString ReadoutOver(ChannelChart* chart, int frame) {
    // The chart lays itself out anew after a plot, once events are handled.
    QApplication::processEvents();
    const ChartProbe probe(chart);
    // From elsewhere: a move to where the pointer already is moves nothing.
    QTest::mouseMove(chart->viewport(), QPoint(1, 1));
    QTest::mouseMove(chart->viewport(), probe.PixelAtX(frame));
    return probe.Readout();
  }
};

TEST_F(ChannelPlotTest, SelectingAChannelSetsTheOthersOffHighlightsItAndPlotsEveryFrame) {
  Click(3);
  Click(27);
  for (int i = 0; i < kestrovan::kChannelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Control<QRadioButton>(form, Indexed("Option1", i))->isChecked(), i == 27);
    const QColor expected = i == 27 ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xFF, 0xFF, 0xFF);
    EXPECT_EQ(Control<QLineEdit>(form, Indexed("Text1", i))->palette().color(QPalette::Base),
              expected);
  }
  // A channel without a unit is named alone, without empty brackets.
  EXPECT_EQ(Caption(), QStringLiteral("TAOS Red LED"));
  const auto rows = RowsOf(27);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Label, QStringLiteral("60"));
  EXPECT_EQ(rows[1].Label, QStringLiteral("120"));
  EXPECT_EQ(rows[2].Label, QStringLiteral("3661"));
  EXPECT_EQ(ChartProbe(Chart()).FramesAlongX(), 3);
  EXPECT_EQ(Points(), (std::vector<QPointF>{{1, 0}, {2, 17}, {3, 2}}));
  EXPECT_EQ(ChartProbe(Chart()).FrameAxis()->categoriesLabels(),
            (QStringList{QStringLiteral("60"), QStringLiteral("120"), QStringLiteral("3661")}));
}

TEST_F(ChannelPlotTest, FramesThatDoNotCarryTheChannelLeaveAGap) {
  // After the run: channel 0, measured only in frame 1 (mux slot 0).
  EXPECT_EQ(Caption(), QStringLiteral("Solar Panel 1    [mA]"));
  Click(8);
  EXPECT_EQ(Caption(), QStringLiteral("Bus Pow Port Stat"));
  Click(0);
  EXPECT_EQ(ChartProbe(Chart()).YAxisOf(0)->titleText(), QStringLiteral("mA"));
  const auto rows = RowsOf(0);
  ASSERT_EQ(rows.size(), 3u);  // one row per frame all the same
  EXPECT_EQ(ChartProbe(Chart()).FramesAlongX(), 3);
  ASSERT_TRUE(rows[0].Value.has_value());
  EXPECT_DOUBLE_EQ(*rows[0].Value, 0.9435 * 0 - 1.81);
  EXPECT_FALSE(rows[1].Value.has_value());
  EXPECT_FALSE(rows[2].Value.has_value());
  EXPECT_EQ(Points().size(), 1u);

  Click(2);  // measured only in frame 2 (slot 2)
  EXPECT_EQ(Points(), (std::vector<QPointF>{{2, 0.9567 * 100 - 1}}));
  EXPECT_EQ(ChartProbe(Chart()).FramesAlongX(), 3);
}

TEST_F(ChannelPlotTest, BeforeAnyChoiceARunPlotsChannelZeroWithNothingHighlighted) {
  Open(Copy("ui-two-frames.txt"));
  EXPECT_EQ(Caption(), QStringLiteral("Solar Panel 1    [mA]"));
  for (int i = 0; i < kestrovan::kChannelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Control<QRadioButton>(form, Indexed("Option1", i))->isChecked());
  }
}

// The chosen channel is one state: whatever runs the log again (File > Open,
// F5, a rotation of the followed log), the button that is on, the yellow box
// and the chart name the same channel.
TEST_F(ChannelPlotTest, TheChosenChannelStaysChosenAndPlottedAcrossRuns) {
  Click(27);
  const auto expectChannel27 = [this] {
    EXPECT_TRUE(Control<QRadioButton>(form, "Option1(27)")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(form, "Option1(0)")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(form, "Text1(27)")->palette().color(QPalette::Base),
              QColor(0xFF, 0xFF, 0xC0));
    // A channel without a unit is named alone, without empty brackets.
    EXPECT_EQ(Caption(), QStringLiteral("TAOS Red LED"));
  };
  Open(Copy("ui-two-frames.txt"));
  expectChannel27();
  EXPECT_EQ(Points(), (std::vector<QPointF>{{1, 5}, {2, 6}}));

  Control<QAction>(form, "MenuReload")->trigger();
  expectChannel27();
  EXPECT_EQ(Points(), (std::vector<QPointF>{{1, 5}, {2, 6}}));

  // A click on the button that is already on plots its channel again.
  Click(27);
  expectChannel27();
}

TEST_F(ChannelPlotTest, TakingAwayTheChosenChannelWithCtrlClickHighlightsTheNextOne) {
  Click(3);
  form.ToggleChartChannel(27);
  form.ToggleChartChannel(3);
  EXPECT_EQ(form.ChartChannels(), std::vector<int>{27});
  EXPECT_FALSE(Control<QRadioButton>(form, "Option1(3)")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(form, "Option1(27)")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(form, "Text1(3)")->palette().color(QPalette::Base),
            QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(Control<QLineEdit>(form, "Text1(27)")->palette().color(QPalette::Base),
            QColor(0xFF, 0xFF, 0xC0));
  EXPECT_EQ(Caption(), QStringLiteral("TAOS Red LED"));

  Control<QAction>(form, "MenuReload")->trigger();
  EXPECT_EQ(form.ChartChannels(), std::vector<int>{27});
  EXPECT_TRUE(Control<QRadioButton>(form, "Option1(27)")->isChecked());
}

TEST_F(ChannelPlotTest, TheDownKeyMovesTheSelectionToTheNextButtonAndPlotsIt) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* selected = Control<QRadioButton>(form, "Option1(0)");
  selected->click();
  selected->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), selected);

  QTest::keyClick(selected, Qt::Key_Down);
  for (int i = 0; i < kestrovan::kChannelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Control<QRadioButton>(form, Indexed("Option1", i))->isChecked(), i == 1);
  }
  EXPECT_EQ(QApplication::focusWidget(), Control<QRadioButton>(form, "Option1(1)"));
  EXPECT_EQ(Control<QLineEdit>(form, "Text1(1)")->palette().color(QPalette::Base),
            QColor(0xFF, 0xFF, 0xC0));
  EXPECT_EQ(Caption(), QStringLiteral("Solar Panel 2    [mA]"));
  EXPECT_EQ(Points(), (std::vector<QPointF>{{3, 0.958 * 10 - 0.61}}));  // frame 3, slot 1
}

TEST_F(ChannelPlotTest, TheReadOutNamesFrameBusTimeAndValue) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(ReadoutOver(Chart(), 1), QStringLiteral("Frame #1   BusTime 60 sec   -1.81 mA"));
  Click(27);
  EXPECT_EQ(ReadoutOver(Chart(), 2), QStringLiteral("Frame #2   BusTime 120 sec   17"));

  // A window started in a German locale writes the decimal comma.
  const ScopedLocale german("de_DE.UTF-8");
  FakePlatform germanPlatform;
  Form1 germanForm(germanPlatform);
  germanPlatform.NextFile = dir.filePath(QStringLiteral("ui-three-frames.txt"));
  Trigger(germanForm, "MenuTextFileOpen");
  auto* germanChart = Control<ChannelChart>(germanForm, "MSChart1");
  form.hide();  // the pointer is over one window at a time
  germanForm.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&germanForm));
  EXPECT_EQ(ReadoutOver(germanChart, 1), QStringLiteral("Frame #1   BusTime 60 sec   -1,81 mA"));
  // The statistics and the axes follow the same separator as the report.
  EXPECT_EQ(ChartProbe(germanChart).Legend(),
            QStringList{QStringLiteral(
                "Solar Panel 1 [mA]      count 1   min -1,81   mean -1,81   max -1,81")});
  EXPECT_EQ(
      ChartProbe(Chart()).Legend(),
      QStringList{QStringLiteral("TAOS Red LED      count 3   min 0   mean 6.33333   max 17")});
}

// With Shift held while hovering, the read-out also says where the value
// comes from: the explanation the batch decoder's report tools use.
TEST_F(ChannelPlotTest, ShiftWhileHoveringExplainsTheValue) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QString plain = ReadoutOver(Chart(), 1);
  ASSERT_EQ(plain, QStringLiteral("Frame #1   BusTime 60 sec   -1.81 mA"));
  const QString explanation =
      QString::fromLatin1(kestrovan::ExplainValue(form.Log().Telemetry().Frames[1], 0, '.'));
  ASSERT_TRUE(explanation.contains(QStringLiteral("bytes"))) << explanation.toStdString();
  const QPoint at = ChartProbe(Chart()).PixelAtX(1);
  auto moveWith = [this, at](Qt::KeyboardModifiers modifiers) {
    QMouseEvent move(QEvent::MouseMove, at, Chart()->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, modifiers);
    QApplication::sendEvent(Chart()->viewport(), &move);
  };
  moveWith(Qt::ShiftModifier);
  EXPECT_EQ(ChartProbe(Chart()).Readout(), plain + QLatin1Char('\n') + explanation);
  moveWith(Qt::NoModifier);
  EXPECT_EQ(ChartProbe(Chart()).Readout(), plain);
}

TEST_F(ChannelPlotTest, ManyFramesGetAsManyBusTimeLabelsAsStayLegible) {
  const QString log = dir.filePath(QStringLiteral("ground-station-log.txt"));
  WriteBytes(log, ReadBytes(QStringLiteral(KESTROVAN_EXAMPLES "/ground-station-log.txt")));
  Open(log);
  ASSERT_EQ(ChartProbe(Chart()).FramesAlongX(), 120);
  const QStringList labels = ChartProbe(Chart()).FrameAxis()->categoriesLabels();
  EXPECT_GE(labels.size(), 5);
  EXPECT_LE(labels.size(), 12);
  // On round frames: the first label is that of frame 10, 20 or 50, the
  // step between labels.
  const auto rows = RowsOf(0);
  const auto firstLabelled = std::find_if(
      rows.begin(), rows.end(), [&](const ChartRow& row) { return row.Label == labels.front(); });
  ASSERT_NE(firstLabelled, rows.end());
  EXPECT_TRUE(firstLabelled->Frame == 10 || firstLabelled->Frame == 20 ||
              firstLabelled->Frame == 50)
      << firstLabelled->Frame;
}

}  // namespace
}  // namespace kestrovan::ui::testing
