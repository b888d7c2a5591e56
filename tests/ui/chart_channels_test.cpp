// Several channels in the chart with their statistics, and the marks of
// frames that are not whole: status line, hollow points, CSV column.
#include <gtest/gtest.h>

#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "chart_probe.h"
#include "shown_window.h"
#include "support/run_program.h"
#include "ui/store/telemetry_store.h"
#include "ui/window/frame_notes.h"

namespace kestrovan::ui::testing {
namespace {

class ChartChannelsTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    Open(SampleLog());
  }
  void Click(const char* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* w = Control<QWidget>(form, QLatin1String(control));
    QTest::mouseClick(w, Qt::LeftButton, modifiers, w->rect().center());
  }
  ChartProbe Probe() { return ChartProbe(Chart()); }
  // The plotted channels, found by their names and units (on their y axes)
  // in the channel table.
  std::vector<int> Plotted() {
    std::vector<int> channels;
    const auto& table = form.Log().Telemetry().Channels;
    const ChartProbe probe = Probe();
    const QStringList names = probe.Names();
    for (int i = 0; i < names.size(); ++i) {
      for (int k = 0; k < kestrovan::kChannelCount; ++k) {
        const auto& info = table[static_cast<std::size_t>(k)];
        if (QString::fromLatin1(kestrovan::TrimmedName(info)) == names[i] &&
            QString::fromLatin1(info.Unit) == probe.YAxisOf(i)->titleText()) {
          channels.push_back(k);
          break;
        }
      }
    }
    return channels;
  }
  std::vector<int> Checked() {
    std::vector<int> on;
    for (int i = 0; i < kestrovan::kChannelCount; ++i) {
      if (Control<QRadioButton>(form, Indexed("Option1", i))->isChecked()) on.push_back(i);
    }
    return on;
  }
};

TEST_F(ChartChannelsTest, CtrlClickAddsChannelsWithAnAxisPerUnitAndAPlainClickGoesBackToOne) {
  Click("Option1(16)");                       // Battery Voltage [V]
  Click("Option1(19)", Qt::ControlModifier);  // Bus Voltage [V]
  Click("Label1(0)", Qt::ControlModifier);    // Solar Panel 1 [mA], by its name
  EXPECT_EQ(Plotted(), (std::vector<int>{16, 19, 0}));
  // The design's one selected button and highlight stay with channel 16.
  EXPECT_EQ(Checked(), (std::vector<int>{16}));
  EXPECT_EQ(Control<QGroupBox>(form, "Frame1")->title(), QStringLiteral("Battery Voltage  [V]"));

  // Two units, two y axes: volts on the left, milliamperes on the right.
  const ChartProbe probe = Probe();
  ASSERT_EQ(probe.YAxisOf(0), probe.YAxisOf(1));
  ASSERT_NE(probe.YAxisOf(0), probe.YAxisOf(2));
  EXPECT_EQ(probe.YAxisOf(0)->alignment(), Qt::AlignLeft);
  EXPECT_EQ(probe.YAxisOf(2)->alignment(), Qt::AlignRight);
  EXPECT_EQ(probe.YAxisOf(0)->titleText(), QStringLiteral("V"));
  EXPECT_EQ(probe.YAxisOf(2)->titleText(), QStringLiteral("mA"));
  // Each series has its own colour, and gaps where the frame does not carry it.
  std::set<QRgb> colours;
  const std::vector<int> plotted = Plotted();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(probe.LinesOf(i).size(), 1u);
    const ChartProbe::DrawnLine line = probe.LinesOf(i).front();
    colours.insert(line.color().rgb());
    const int channel = plotted[static_cast<std::size_t>(i)];
    EXPECT_EQ(line.count(), StatisticsOf(ChartRowsFor(form.Log().Telemetry(), channel, '.')).Count);
    EXPECT_LT(line.count(), 120);
    EXPECT_EQ(probe.SeriesOf(i)->attachedAxes().back(), probe.YAxisOf(i));
  }
  EXPECT_EQ(colours.size(), 3u);

  // Ctrl+click on a plotted channel takes it away; a plain click on a name
  // goes back to that one channel, as its button does.
  Click("Option1(19)", Qt::ControlModifier);
  EXPECT_EQ(Plotted(), (std::vector<int>{16, 0}));
  Click("Label1(3)");
  EXPECT_EQ(Plotted(), (std::vector<int>{3}));
  EXPECT_EQ(Checked(), (std::vector<int>{3}));
  EXPECT_EQ(Control<QGroupBox>(form, "Frame1")->title(), QStringLiteral("Solar Panel 4    [mA]"));
}

TEST_F(ChartChannelsTest, AtMostFourChannels) {
  for (const char* c : {"Option1(25)", "Option1(26)", "Option1(27)", "Option1(28)"}) {
    Click(c, Qt::ControlModifier);
  }
  // Channel 0 from the run and three more.
  EXPECT_EQ(Plotted(), (std::vector<int>{0, 25, 26, 27}));
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("The chart shows at most 4 channels")));
  // The last one cannot be taken away.
  for (const char* c : {"Option1(0)", "Option1(25)", "Option1(26)", "Option1(27)"}) {
    Click(c, Qt::ControlModifier);
  }
  EXPECT_EQ(Plotted(), (std::vector<int>{27}));
}

TEST_F(ChartChannelsTest, StatisticsOfEachSeriesOverTheFramesThatCarryIt) {
  Click("Option1(16)");
  Click("Option1(25)", Qt::ControlModifier);
  const kestrovan::TelemetryStore& t = form.Log().Telemetry();
  const std::vector<int> plotted = Plotted();
  ASSERT_EQ(plotted, (std::vector<int>{16, 25}));
  const QStringList legend = Probe().Legend();
  ASSERT_EQ(legend.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const int channel = plotted[static_cast<std::size_t>(i)];
    SCOPED_TRACE(channel);
    int count = 0;
    double sum = 0, low = 1e300, high = -1e300;
    for (int n = 1; n <= t.FrameCount; ++n) {
      const auto& f = t.Frames[static_cast<std::size_t>(n)];
      if (!f.Carries(channel)) continue;
      const double v = f.Values[static_cast<std::size_t>(channel)];
      ++count;
      sum += v;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_EQ(count, channel == 25 ? 120 : 30);
    const QString expected =
        QStringLiteral("count %1   min %2   mean %3   max %4")
            .arg(count)
            .arg(QString::number(low, 'g', 6), QString::number(sum / count, 'g', 6),
                 QString::number(high, 'g', 6));
    // It stands in the chart's corner beside the name and unit, a line per
    // channel in plotting order.
    const auto& info = t.Channels[static_cast<std::size_t>(channel)];
    EXPECT_EQ(legend[i], QStringLiteral("%1 [%2]      ")
                                 .arg(QString::fromLatin1(kestrovan::TrimmedName(info)),
                                      QString::fromLatin1(info.Unit)) +
                             expected);
  }
}

class WholeFrameTest : public ShownWindowTest {};

TEST_F(WholeFrameTest, FramesThatAreNotWholeAreNamedInTheStatusLineAsTheyAreShown) {
  const QString log = Copy("ui-not-whole.txt");
  Open(log);
  const QString report =
      QStringLiteral("4 frames saved to ") + dir.filePath(QStringLiteral("ui-not-whole.tlm"));
  EXPECT_EQ(Text("Text4"), report);
  struct Step {
    Qt::Key key;
    const char* status;  // nullptr: the report's status again
  };
  const Step steps[] = {
      {Qt::Key_Right, "frame 2: 38 of 50 hex digits"},
      {Qt::Key_Right, "frame 3: non-hex characters at positions 33\u201334"},
      {Qt::Key_Right, nullptr},
      {Qt::Key_Home, nullptr},
      {Qt::Key_End, nullptr},
      {Qt::Key_Left, "frame 3: non-hex characters at positions 33\u201334"},
  };
  for (const Step& s : steps) {
    QTest::keyClick(&form, s.key);
    SCOPED_TRACE(Text("Text2").toStdString());
    EXPECT_EQ(Text("Text4"), s.status ? QString::fromUtf8(s.status) : report);
  }
  // The report is the batch decoder's, short frame and all.
  const QString batchReport = dir.filePath(QStringLiteral("batch.tlm"));
  const auto batch = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--report", batchReport.toStdString(), log.toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("ui-not-whole.tlm"))), ReadBytes(batchReport));
}

TEST_F(WholeFrameTest, TheirPointsAreDrawnHollow) {
  Open(Copy("ui-not-whole.txt"));
  // Median Crd Temp: every frame carries it.
  Control<QRadioButton>(form, "Option1(25)")->click();
  Settle();
  const ChartProbe probe(Chart());
  const QScatterSeries* hollow = probe.HollowPointsOf(0);
  ASSERT_NE(hollow, nullptr);
  ASSERT_EQ(hollow->count(), 2);
  EXPECT_EQ(hollow->at(0).x(), 2);
  EXPECT_EQ(hollow->at(1).x(), 3);
  // On screen: the middle of a hollow point is white, of a whole one the
  // series' colour.
  const QImage live = LivePixels(form);
  auto centre = [&](int row) {
    return QColor(live.pixel(Chart()->mapTo(&form, probe.PixelAtX(row + 1))));
  };
  const QColor line = probe.LinesOf(0).front().color();
  for (int row : {0, 3}) {
    SCOPED_TRACE(row);
    EXPECT_LT(std::abs(centre(row).blue() - line.blue()) + std::abs(centre(row).red() - line.red()),
              40);
  }
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    EXPECT_GT(centre(row).red(), 240);
    EXPECT_GT(centre(row).green(), 240);
  }
  // A log of whole frames has no hollow points.
  Open(Copy("ui-three-frames.txt"));
  EXPECT_EQ(ChartProbe(Chart()).HollowPointsOf(0), nullptr);
}

}  // namespace
}  // namespace kestrovan::ui::testing
