// View > Passes over an archive of three stations and over logs: the table
// sorted and filtered by station, a double-click to the pass's first frame
// with the chart on the pass, the selected passes' frames as the batch
// decoder's CSV; passes compared in one chart from their AOS; and the shown
// frame's receive time and stations in the status line.
#include "ui/passes/passes_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTime>
#include <QtCharts/QChartView>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <set>

#include "chart_probe.h"
#include "decoder/frame.h"
#include "decoder/utc_time.h"
#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/chart/chart_style.h"
#include "ui/passes/compare_window.h"
#include "ui/passes/pass_table_model.h"
#include "ui/widgets/colours.h"
#include "ui/window/go_to_frame.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr kestrovan::UtcSeconds kTen = 1796119200;  // 2026-12-01 10:00:00 UTC

// Frame i: BusTime 1000 + i, the other fields from a fixed seed.
std::string FrameLine(int i) {
  return kestrovan::testing::SeededFrame(static_cast<unsigned>(i) + 1,
                                         static_cast<std::uint32_t>(1000 + i));
}

// Frames first..last, frame i received when `at` says (no time: nothing).
std::string Log(int first, int last, const std::function<kestrovan::UtcSeconds(int)>& at) {
  std::string log;
  for (int i = first; i <= last; ++i) {
    log += (at ? kestrovan::FormatUtc(at(i)) + " " : std::string()) + FrameLine(i) + "\n";
  }
  return log;
}

// Column `column` of every row as the table shows it, top to bottom.
QStringList Column(QTableView* table, int column) {
  QStringList cells;
  for (int row = 0; row < table->model()->rowCount(); ++row) {
    cells << table->model()->index(row, column).data().toString();
  }
  return cells;
}

enum Columns {
  kPass,
  kStation,
  kAos,
  kLos,
  kDuration,
  kFrames,
  kOnlyHere,
  kCut,
  kGaps,
  kOverlap,
  kWorstLevel
};

// Three stations, four passes. In archive order (by receive time): AA1 hears
// frames 0..9 from 10:00:00 every 5 s (numbers 1..10), BB2 frames 5..14 a
// second after (numbers 6..15, overlapping AA1's pass), AA1 again frames
// 100..109 an hour later (16..25), CC3 frames 200..204 at noon (26..30).
class PassesWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Import(Log(0, 9, [](int i) { return kTen + 5 * i; }) +
               Log(100, 109, [](int i) { return kTen + 3600 + 5 * (i - 100); }),
           "aa1.txt", "AA1");
    Import(Log(5, 14, [](int i) { return kTen + 5 * i + 1; }), "bb2.txt", "BB2");
    Import(Log(200, 204, [](int i) { return kTen + 7200 + 5 * (i - 200); }), "cc3.txt", "CC3");
  }

  void Import(const std::string& log, const char* name, const char* station) {
    const QString path = dir.filePath(QLatin1String(name));
    WriteBytes(path, QByteArray::fromStdString(log));
    const auto run =
        kestrovan::testing::RunProgram(KESTROVAN_DECODE_PROGRAM,
                                       {"--archive", archive.toStdString(), "--station", station,
                                        "--no-report", path.toStdString()},
                                       {"LC_ALL=C"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  PassesWindow* OpenPasses() {
    Trigger(form, "MenuPasses");
    return form.Passes();
  }

  // Selects exactly these rows of the table.
  static void Select(PassesWindow* passes, const std::vector<int>& rows) {
    QTableView* table = passes->Table();
    table->clearSelection();
    for (const int row : rows) {
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  // The values of channel k of the log's frames first..last (FrameLine),
  // at 0, `step`, 2 `step`... seconds.
  static QList<QPointF> ValuesFrom(int first, int last, int k, double step) {
    QList<QPointF> points;
    for (int i = first; i <= last; ++i) {
      const kestrovan::FrameRecord frame = kestrovan::DecodeFrame(FrameLine(i));
      if (frame.Carries(k))
        points << QPointF(step * (i - first), frame.Values[static_cast<std::size_t>(k)]);
    }
    return points;
  }

  // The n-th channel that every frame carries.
  static int EveryFrameChannel(int n) {
    for (int k = 0; k < kestrovan::kChannelCount; ++k) {
      if (kestrovan::DefaultChannels()[static_cast<std::size_t>(k)].MuxSlot ==
              kestrovan::kEveryFrame &&
          n-- == 0)
        return k;
    }
    return -1;
  }

  // The archive shown with its first every-frame channel in the chart, and
  // the passes of these rows (in AOS order) in the Compare window.
  CompareWindow* CompareArchiveRows(const std::vector<int>& rows) {
    form.OpenLog(archive.toStdString());
    form.SelectChannel(EveryFrameChannel(0));
    PassesWindow* passes = OpenPasses();
    Select(passes, rows);
    CompareWindow* compare = passes->CompareSelected();
    if (compare != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(compare));
    }
    return compare;
  }

  QString archive = dir.filePath(QStringLiteral("mission.sqlite"));
};

TEST_F(PassesWindowTest, TheTableListsEveryPassSortableByAnyColumnAndFilteredByStation) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  ASSERT_NE(passes, nullptr);
  EXPECT_TRUE(passes->isVisible());
  EXPECT_EQ(Control<QAction>(form, "MenuPasses")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(Control<QLabel>(*passes, "PassesSummary")->text(),
            QStringLiteral("4 passes of 3 stations"));
  QTableView* table = passes->Table();
  EXPECT_EQ(Column(table, kStation), (QStringList{"AA1", "BB2", "AA1", "CC3"}));
  EXPECT_EQ(Column(table, kAos), (QStringList{"2026-12-01 10:00:00", "2026-12-01 10:00:26",
                                              "2026-12-01 11:00:00", "2026-12-01 12:00:00"}));
  EXPECT_EQ(Column(table, kDuration), (QStringList{"0:00:45", "0:00:45", "0:00:45", "0:00:20"}));
  EXPECT_EQ(Column(table, kFrames), (QStringList{"10", "10", "10", "5"}));
  EXPECT_EQ(Column(table, kOnlyHere), (QStringList{"5", "5", "10", "5"}));
  // An archive keeps whole frames only: it cannot tell cut ones.
  EXPECT_EQ(Column(table, kCut), (QStringList{"", "", "", ""}));
  EXPECT_EQ(Column(table, kOverlap), (QStringList{"BB2", "AA1", "", ""}));

  // Numbers sort as numbers ("5" before "10"), times as times, both ways.
  struct Sort {
    int column;
    Qt::SortOrder order;
    QStringList passes;
  };
  const Sort sorts[] = {
      {kFrames, Qt::AscendingOrder, {"4", "1", "2", "3"}},
      {kAos, Qt::DescendingOrder, {"4", "3", "2", "1"}},
      {kPass, Qt::AscendingOrder, {"1", "2", "3", "4"}},
      {kStation, Qt::AscendingOrder, {"1", "3", "2", "4"}},
      {kOnlyHere, Qt::DescendingOrder, {"3", "1", "2", "4"}},
      {kPass, Qt::AscendingOrder, {"1", "2", "3", "4"}},
  };
  for (const Sort& sort : sorts) {
    table->horizontalHeader()->setSortIndicator(sort.column, sort.order);
    EXPECT_EQ(Column(table, kPass), sort.passes) << "column " << sort.column;
  }

  // One station's passes, then every station's again.
  QComboBox* stations = passes->StationFilter();
  EXPECT_EQ(stations->count(), 4);
  stations->setCurrentText(QStringLiteral("AA1"));
  EXPECT_EQ(Column(table, kPass), (QStringList{"1", "3"}));
  stations->setCurrentText(QStringLiteral("CC3"));
  EXPECT_EQ(Column(table, kPass), (QStringList{"4"}));
  // Read again (View > Passes once more), the station chosen stays chosen.
  OpenPasses();
  EXPECT_EQ(stations->currentText(), QStringLiteral("CC3"));
  EXPECT_EQ(Column(table, kPass), (QStringList{"4"}));
  stations->setCurrentIndex(0);
  EXPECT_EQ(Column(table, kPass), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(PassesWindowTest, ADoubleClickShowsThePassesFirstFrameAndTheChartOnThePass) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.OpenLog(archive.toStdString());
  auto* chart = Control<QChartView>(form, "MSChart1");
  Trigger(form, "MenuAxisFrames");
  PassesWindow* passes = OpenPasses();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(passes));
  // Whole on the screen (beside the main window where there is room).
  EXPECT_TRUE(passes->screen()->availableGeometry().contains(passes->frameGeometry()));

  struct Case {
    int row;
    const char* counter;
    double low, high;  // the chart's frames in view
  };
  const Case cases[] = {
      {2, "#16 / 30", 15.5, 25.5},  // AA1's second pass, frames 16..25
      {1, "#6 / 30", 5.5, 15.5},    // BB2's, which starts inside AA1's first
      {3, "#26 / 30", 25.5, 30.5},  // CC3's five frames
  };
  QTableView* table = passes->Table();
  for (const Case& c : cases) {
    emit table->doubleClicked(table->model()->index(c.row, kStation));
    EXPECT_EQ(Text("Text2"), QLatin1String(c.counter)) << c.row;
    const ChartProbe probe(chart);
    EXPECT_DOUBLE_EQ(probe.View().Low, c.low) << c.row;
    EXPECT_DOUBLE_EQ(probe.View().High, c.high) << c.row;
  }
}

TEST_F(PassesWindowTest, TheSelectedPassesFramesAreTheBatchDecodersRowsOfThem) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  const QString batch = dir.filePath(QStringLiteral("batch.csv"));
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--csv", batch.toStdString(), archive.toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QList<QByteArray> batchLines = ReadBytes(batch).split('\n');

  struct Case {
    std::vector<int> rows;
    std::set<int> frames;  // by number in the archive order, each once
  };
  const Case cases[] = {
      {{0, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 27, 28, 29, 30}},
      // Two stations' overlapping passes: a frame both heard is written once.
      {{1, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  QTableView* table = passes->Table();
  EXPECT_FALSE(Control<QWidget>(*passes, "ExportSelectedPasses")->isEnabled());
  for (const Case& c : cases) {
    table->clearSelection();
    for (const int row : c.rows) {
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    EXPECT_TRUE(Control<QWidget>(*passes, "ExportSelectedPasses")->isEnabled());
    platform.NextSaveFile = dir.filePath(QStringLiteral("passes.csv"));
    ASSERT_EQ(passes->ExportSelected(), platform.NextSaveFile);
    EXPECT_EQ(platform.SaveSuggestions.back(), dir.filePath("mission-passes-frames.csv"));
    QByteArray expected = batchLines.front() + '\n';
    for (const int n : c.frames) expected += batchLines.at(n) + '\n';
    EXPECT_EQ(ReadBytes(platform.NextSaveFile), expected);
  }
}

TEST_F(PassesWindowTest, TheStatusLineSaysWhenAndByWhomTheShownFrameWasReceived) {
  form.OpenLog(archive.toStdString());
  const QString summary = QStringLiteral(
      "mission.sqlite: 30 frames from 3 logs, first received 2026-12-01 10:00 UTC, last "
      "received 2026-12-01 12:00 UTC");
  EXPECT_EQ(Text("Text4"), QStringLiteral("Received 2026-12-01 10:00:00 UTC by AA1. ") + summary);
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  bar->setValue(6);
  EXPECT_EQ(Text("Text4"),
            QStringLiteral("Received 2026-12-01 10:00:25 UTC by AA1, BB2. ") + summary);
  bar->setValue(30);
  EXPECT_EQ(Text("Text4"), QStringLiteral("Received 2026-12-01 12:00:20 UTC by CC3. ") + summary);

  // A log whose lines carry times: each frame's own time, no station.
  const QString stamped = dir.filePath(QStringLiteral("stamped.txt"));
  WriteBytes(stamped, QByteArray::fromStdString(Log(0, 2, [](int i) { return kTen + 5 * i; })));
  Open(stamped);
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Received 2026-12-01 10:00:00 UTC. ")))
      << Text("Text4").toStdString();
  bar->setValue(3);
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Received 2026-12-01 10:00:10 UTC. ")))
      << Text("Text4").toStdString();

  // Without times the line says what it said before.
  const QString plain = dir.filePath(QStringLiteral("plain.txt"));
  WriteBytes(plain, QByteArray::fromStdString(Log(0, 2, nullptr)));
  Open(plain);
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Received"))) << Text("Text4").toStdString();
}

TEST_F(PassesWindowTest, ALogHasPassesByItsTimesOrElseByBusTime) {
  struct Case {
    const char* what;
    std::string log;
    const char* summary;
    QStringList frames;
  };
  const Case cases[] = {
      {"times: a gap over ten minutes",
       Log(0, 5, [](int i) { return kTen + (i < 3 ? 0 : 700) + i; }),
       "2 passes of 1 station",
       {"3", "3"}},
      {"no times: by BusTime",
       Log(0, 3, nullptr) + Log(400, 401, nullptr),
       "2 passes of 1 station (by BusTime: the frames carry no receive time)",
       {"4", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    WriteBytes(path, QByteArray::fromStdString(c.log));
    Open(path);
    PassesWindow* passes = OpenPasses();
    EXPECT_EQ(Control<QLabel>(*passes, "PassesSummary")->text(), QLatin1String(c.summary));
    EXPECT_EQ(Column(passes->Table(), kFrames), c.frames);
    EXPECT_EQ(Column(passes->Table(), kStation), (QStringList{"(no station)", "(no station)"}));
    // The second pass's first frame.
    emit passes->Table()->doubleClicked(passes->Table()->model()->index(1, kStation));
    EXPECT_EQ(Text("Text2").section(QLatin1Char(' '), 0, 0),
              QStringLiteral("#%1").arg(c.frames.front().toInt() + 1));
  }
}

// Durations over an hour: hours, then minutes and seconds of two digits each.
TEST_F(PassesWindowTest, APassOverAnHourShowsItsHoursMinutesAndSeconds) {
  const QString path = dir.filePath(QStringLiteral("long.txt"));
  // A frame every five minutes for 65 minutes: one pass.
  WriteBytes(path, QByteArray::fromStdString(Log(0, 13, [](int i) { return kTen + 300 * i; })));
  Open(path);
  PassesWindow* passes = OpenPasses();
  EXPECT_EQ(Column(passes->Table(), kDuration), (QStringList{"1:05:00"}));
}

TEST_F(PassesWindowTest, CompareIsOfferedForTwoToTenSelectedPasses) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  struct Case {
    std::vector<int> rows;
    bool offered;
  };
  const Case cases[] = {{{}, false}, {{2}, false}, {{0, 3}, true}, {{0, 1, 2, 3}, true}};
  for (const Case& c : cases) {
    Select(passes, c.rows);
    EXPECT_EQ(passes->CompareButton()->isEnabled(), c.offered) << c.rows.size();
    EXPECT_EQ(passes->CompareSelected() != nullptr, c.offered) << c.rows.size();
  }
}

TEST_F(PassesWindowTest, CompareLaysThePassesOverEachOtherFromTheirAos) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  // Sorted by frames, so that the table's order is not the passes' order.
  passes->Table()->sortByColumn(kFrames, Qt::AscendingOrder);
  Select(passes, {0, 1, 2});  // CC3's, then two of AA1's and BB2's
  const QString cc3 = passes->Table()->model()->index(0, kStation).data().toString();
  ASSERT_EQ(cc3, QStringLiteral("CC3"));
  const int k = EveryFrameChannel(0);
  form.SelectChannel(k);
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  compare->Compare({}, {});  // nothing compared shows nothing
  compare = passes->CompareSelected();
  const ChartProbe probe(compare->Chart());
  const QString second = passes->Table()->model()->index(1, kStation).data().toString();
  const QString third = passes->Table()->model()->index(2, kStation).data().toString();
  ASSERT_EQ(QStringList({second, third}), QStringList({"AA1", "BB2"}));
  // In order of AOS: AA1 10:00:00 (frames 1..10), BB2 10:00:26 (6..15), CC3 12:00:00 (26..30),
  // each from x = 0, a frame every five seconds, its own values, in its own colour.
  ASSERT_EQ(probe.Plot()->Lines().size(), 3u);
  const QList<QPointF> expected[] = {ValuesFrom(0, 9, k, 5), ValuesFrom(5, 14, k, 5),
                                     ValuesFrom(200, 204, k, 5)};
  for (int p = 0; p < 3; ++p) EXPECT_EQ(probe.Points(p), expected[p]) << p;
  QList<QColor> colours;
  for (QAbstractSeries* series : compare->Chart()->chart()->series()) {
    if (auto* line = qobject_cast<QLineSeries*>(series); line != nullptr && line->isVisible())
      colours << line->color();
  }
  EXPECT_EQ(colours, (QList<QColor>{chart_style::PassColour(0), chart_style::PassColour(1),
                                    chart_style::PassColour(2)}));
  const QStringList legend = probe.Legend();
  ASSERT_EQ(legend.size(), 3);
  const char* names[] = {"AA1 2026-12-01 10:00:00 ", "BB2 2026-12-01 10:00:26 ",
                         "CC3 2026-12-01 12:00:00 "};
  for (int p = 0; p < 3; ++p)
    EXPECT_TRUE(legend[p].startsWith(QLatin1String(names[p]))) << legend[p].toStdString();
  EXPECT_EQ(probe.TimeAxis()->titleText(), QStringLiteral("Since AOS [+mm:ss]"));
  // Minutes and seconds since each pass's AOS, not days and clock time.
  const QStringList ticks = probe.TimeAxis()->categoriesLabels();
  ASSERT_FALSE(ticks.isEmpty());
  for (const QString& tick : ticks) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\+\\d\\d:\\d\\d$")).match(tick).hasMatch())
        << tick.toStdString();
  }

  // The read-out names the document's frame; a click shows it in the main window.
  const QPoint bb2Start = probe.PixelAtX(0, 1);
  // Sent to the chart itself: the tool windows may stand over each other on
  // the test's small screen, and a moved cursor reaches the one on top.
  QWidget* viewport = compare->Chart()->viewport();
  QMouseEvent move(QEvent::MouseMove, bb2Start, viewport->mapToGlobal(bb2Start), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  EXPECT_TRUE(probe.Readout().contains(QStringLiteral("Frame #6   Since AOS 0 sec")))
      << probe.Readout().toStdString();
  QTest::mouseClick(compare->Chart()->viewport(), Qt::LeftButton, Qt::NoModifier, bb2Start);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#6 / 30"));

  // Two channels: each pass in its colour, the second channel dashed; the
  // legend names each pass once and then each channel once.
  const int other = EveryFrameChannel(1);
  compare->Compare({}, {});
  passes->CompareSelected();
  compare->ChannelList()->item(other)->setCheckState(Qt::Checked);
  EXPECT_EQ(compare->ChosenChannels(), (std::vector<int>{k, other}));
  ASSERT_EQ(probe.Plot()->Lines().size(), 6u);
  const QString otherName = compare->ChannelList()->item(other)->text();
  const QStringList twoChannels = probe.Legend();
  ASSERT_EQ(twoChannels.size(), 5) << twoChannels.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(twoChannels.mid(0, 3),
            QStringList(
                {"AA1 2026-12-01 10:00:00", "BB2 2026-12-01 10:00:26", "CC3 2026-12-01 12:00:00"}));
  EXPECT_TRUE(twoChannels[3].startsWith(compare->ChannelList()->item(k)->text()))
      << twoChannels[3].toStdString();
  EXPECT_TRUE(twoChannels[4].startsWith(otherName)) << twoChannels[4].toStdString();
  EXPECT_EQ(probe.Points(2), expected[1]);
  // A fifth channel is refused, and the window says why.
  for (int c = 0; c < 5; ++c) compare->ChannelList()->item(c)->setCheckState(Qt::Checked);
  EXPECT_EQ(compare->ChosenChannels().size(), 4u);
  EXPECT_EQ(Control<QLabel>(*compare, "CompareNote")->text(),
            QStringLiteral("At most 4 channels at a time"));
}

// A click on a compared pass's point shows its frame in the main window, and
// the main chart on the frames of that pass, as a double-click on the pass.
TEST_F(PassesWindowTest, AClickOnAComparedPointShowsItsFrameWithTheMainChartOnItsPass) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.OpenLog(archive.toStdString());
  Trigger(form, "MenuAxisFrames");
  form.SelectChannel(EveryFrameChannel(0));
  PassesWindow* passes = OpenPasses();
  Select(passes, {1, 3});  // BB2's pass (frames 6..15), CC3's (26..30)
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  const ChartProbe probe(compare->Chart());
  auto* mainChart = Control<QChartView>(form, "MSChart1");
  struct Case {
    int pass;  // among the compared
    double x;  // seconds since its AOS
    const char* counter;
    double low, high;  // the main chart's frames in view
  };
  const Case cases[] = {{0, 10, "#8 / 30", 5.5, 15.5}, {1, 5, "#27 / 30", 25.5, 30.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    QTest::mouseClick(compare->Chart()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      probe.PixelAtX(c.x, c.pass));
    EXPECT_EQ(Text("Text2"), QLatin1String(c.counter));
    const ChartProbe main(mainChart);
    EXPECT_DOUBLE_EQ(main.View().Low, c.low);
    EXPECT_DOUBLE_EQ(main.View().High, c.high);
  }
}

// Another file opened while the Passes and Compare windows are up: the table
// is the new file's, a double-click and Export Selected act on its passes,
// and Compare says which of its passes the new file does not have.
TEST_F(PassesWindowTest, PassesAndCompareFollowTheFileShown) {
  CompareWindow* compare = CompareArchiveRows({0, 3});  // AA1's first pass, CC3's
  ASSERT_NE(compare, nullptr);
  PassesWindow* passes = form.Passes();

  const QString log = dir.filePath(QStringLiteral("next-day.txt"));
  WriteBytes(log, QByteArray::fromStdString(
                      Log(300, 304, [](int i) { return kTen + 86400 + 10 * (i - 300); })));
  Open(log);
  QTableView* table = passes->Table();
  ASSERT_EQ(table->model()->rowCount(), 1);
  EXPECT_EQ(table->model()->index(0, kAos).data().toString(),
            QStringLiteral("2026-12-02 10:00:00"));
  Control<QScrollBar>(form, "HScroll1")->setValue(3);
  emit table->doubleClicked(table->model()->index(0, kStation));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 5"));
  Select(passes, {0});
  platform.NextSaveFile = dir.filePath(QStringLiteral("pass.csv"));
  ASSERT_EQ(passes->ExportSelected(), platform.NextSaveFile);
  const auto batch = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--no-report", "--csv", "-", log.toStdString()}, {"LC_ALL=C"});
  EXPECT_EQ(ReadBytes(platform.NextSaveFile).toStdString(), batch.out);

  EXPECT_EQ(Control<QLabel>(*compare, "CompareNote")->text(),
            QStringLiteral("No longer shown: AA1 2026-12-01 10:00:00, CC3 2026-12-01 12:00:00."));
  EXPECT_TRUE(ChartProbe(compare->Chart()).Plot()->Lines().empty() ||
              ChartProbe(compare->Chart()).Points(0).isEmpty());
}

// A pass imported before the others while Compare is open: every frame
// number moves, and the compared passes are drawn and clicked by the frames
// they hold now.
TEST_F(PassesWindowTest, ComparedPassesAreFoundAgainAfterFramesComeBeforeThem) {
  CompareWindow* compare = CompareArchiveRows({1, 3});  // BB2's (frames 6..15), CC3's (26..30)
  ASSERT_NE(compare, nullptr);
  PassesWindow* passes = form.Passes();
  const ChartProbe probe(compare->Chart());
  const int k = EveryFrameChannel(0);

  // Four frames an hour before all the others.
  Import(Log(400, 403, [](int i) { return kTen - 3600 + 5 * (i - 400); }), "early.txt", "DD4");
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2").endsWith(QStringLiteral("/ 34")); }, 5000))
      << Text("Text2").toStdString();
  EXPECT_EQ(passes->Table()->model()->rowCount(), 5);
  EXPECT_TRUE(Control<QLabel>(*compare, "CompareNote")->text().isEmpty());
  EXPECT_EQ(probe.Points(0), ValuesFrom(5, 14, k, 5));
  EXPECT_EQ(probe.Points(1), ValuesFrom(200, 204, k, 5));
  QTest::mouseClick(compare->Chart()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    probe.PixelAtX(5, 1));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#31 / 34"));  // CC3's second frame, 27 before
}

// The pass of the frame the main window shows: its row tinted in the
// Passes window, and named in the status line after Go to Frame.
TEST_F(PassesWindowTest, TheShownFramesPassIsMarkedAndNamedAfterGoToFrame) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  const auto* model = static_cast<const PassTableModel*>(
      static_cast<QSortFilterProxyModel*>(passes->Table()->model())->sourceModel());
  struct Case {
    int frame;
    std::optional<int> row;  // in AOS order
  };
  // Frame 8 both AA1 and BB2 received: the first pass by AOS, AA1's.
  const Case cases[] = {{1, 0}, {8, 0}, {12, 1}, {20, 2}, {26, 3}, {30, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Control<QScrollBar>(form, "HScroll1")->setValue(c.frame);
    EXPECT_EQ(model->MarkedRow(), c.row);
    EXPECT_TRUE(model->data(model->index(*c.row, kFrames), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(
        model->data(model->index((*c.row + 1) % 4, kFrames), Qt::BackgroundRole).isValid());
  }

  Trigger(form, "MenuGoToFrame");
  auto* dialog = form.findChild<GoToFrameDialog*>(QStringLiteral("GoToFrame"));
  ASSERT_NE(dialog, nullptr);
  auto* input = Control<QLineEdit>(*dialog, "GoToFrameText");
  QTest::keyClicks(input, QStringLiteral("2026-12-01 11:00:20"));
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#20 / 30"));
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Frame 20: pass 3 of AA1, AOS 11:00:00")))
      << Text("Text4").toStdString();
  EXPECT_EQ(model->MarkedRow(), 2);
}

TEST_F(PassesWindowTest, ALogsPassesByBusTimeAreComparedFromTheirFirstBusTime) {
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  // BusTimes of seven digits, as a satellite a fortnight in orbit has.
  WriteBytes(path, QByteArray::fromStdString(Log(1208000, 1208003, nullptr) +
                                             Log(1208400, 1208401, nullptr)));
  Open(path);
  PassesWindow* passes = OpenPasses();
  Select(passes, {0, 1});
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  const ChartProbe probe(compare->Chart());
  // The main chart's channel: the first.
  EXPECT_EQ(probe.Points(0), ValuesFrom(1208000, 1208003, 0, 1));
  EXPECT_EQ(probe.Points(1), ValuesFrom(1208400, 1208401, 0, 1));
  const QStringList legend = probe.Legend();
  ASSERT_EQ(legend.size(), 2);
  // Named in whole seconds, not as "1.2094e+06".
  EXPECT_TRUE(legend[1].startsWith(QStringLiteral("(no station) BusTime 1209400 s")))
      << legend[1].toStdString();
  // The channel list says each channel's unit: the solar panels' currents
  // and temperatures are told apart.
  QStringList names;
  for (int k = 0; k < compare->ChannelList()->count(); ++k) {
    names << compare->ChannelList()->item(k)->text();
  }
  EXPECT_EQ(names.removeDuplicates(), 0) << names.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(names[16], QStringLiteral("Battery Voltage [V]"));
}

// Every comparison stands on the seconds since each pass's start, and the x
// axis says which start, at every moment: an archive's and a log's passes
// with receive times count from their AOS, a log's passes by BusTime from
// their first BusTime. Each pass runs from 0 to its duration in the table.
// Comparing again, and a channel taken away and chosen again, must never
// show the frame axis on the way (its title stood in pictures of the chart).
TEST_F(PassesWindowTest, ComparedPassesStandOnSecondsFromTheirStartAndTheAxisSaysSo) {
  struct Case {
    const char* what;
    std::function<QString()> open;  // the log or archive, ready to open
    int passes;
    const char* title;  // how the x axis's title starts
  };
  const Case cases[] = {
      {"archive", [this] { return archive; }, 4, "Since AOS ["},
      {"log with receive times",
       [this] {
         const QString path = dir.filePath(QStringLiteral("timed.txt"));
         WriteBytes(path, QByteArray::fromStdString(
                              Log(0, 5, [](int i) { return kTen + 7 * i; }) +
                              Log(6, 9, [](int i) { return kTen + 3600 + 4 * (i - 6); })));
         return path;
       },
       2, "Since AOS ["},
      {"log with times of day under dated pass headers",
       [this] { return Copy("../../examples/ground-station-log.txt", QStringLiteral("day.txt")); },
       3, "Since AOS ["},
      {"log without receive times",
       [this] {
         const QString path = dir.filePath(QStringLiteral("untimed.txt"));
         // BusTimes of seven digits, as a satellite a fortnight in orbit has.
         WriteBytes(path, QByteArray::fromStdString(Log(1208000, 1208003, nullptr) +
                                                    Log(1208400, 1208401, nullptr)));
         return path;
       },
       2, "BusTime since pass start ["},
  };
  const int k = EveryFrameChannel(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.open());
    form.SelectChannel(k);
    PassesWindow* passes = OpenPasses();
    ASSERT_EQ(passes->Table()->model()->rowCount(), c.passes);
    std::vector<int> rows(static_cast<std::size_t>(c.passes));
    std::iota(rows.begin(), rows.end(), 0);
    Select(passes, rows);
    CompareWindow* compare = passes->CompareSelected();
    ASSERT_NE(compare, nullptr);
    QAbstractAxis* x = compare->Chart()->chart()->axes(Qt::Horizontal).front();
    QStringList seen;
    const auto note = [&seen, x] { seen << x->objectName() + QLatin1Char('|') + x->titleText(); };
    note();
    const auto titled = QObject::connect(x, &QAbstractAxis::titleTextChanged, x, note);
    const auto named = QObject::connect(x, &QObject::objectNameChanged, x, note);
    compare->Compare({}, {});
    passes->CompareSelected();
    compare->ChannelList()->item(k)->setCheckState(Qt::Unchecked);
    compare->ChannelList()->item(k)->setCheckState(Qt::Checked);
    QObject::disconnect(titled);
    QObject::disconnect(named);
    for (const QString& state : seen)
      EXPECT_TRUE(state.startsWith(QLatin1String("TimeAxis|") + QLatin1String(c.title)))
          << state.toStdString();

    const ChartProbe probe(compare->Chart());
    ASSERT_NE(probe.TimeAxis(), nullptr);
    EXPECT_TRUE(probe.TimeAxis()->titleText().startsWith(QLatin1String(c.title)))
        << probe.TimeAxis()->titleText().toStdString();
    const QStringList durations = Column(passes->Table(), kDuration);
    for (int p = 0; p < c.passes; ++p) {
      const QList<QPointF> points = probe.Points(p);
      ASSERT_FALSE(points.isEmpty()) << p;
      const QTime duration = QTime::fromString(durations[p], QStringLiteral("H:mm:ss"));
      EXPECT_EQ(points.front().x(), 0) << p;
      EXPECT_EQ(points.back().x(), QTime(0, 0).secsTo(duration))
          << p << " " << durations[p].toStdString();
      EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                 [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }))
          << p;
    }
    compare->close();
  }
}

// Ten passes of four channels: the legend names each pass once, in its
// colour, and each channel once, in its stroke, rather than a line for every
// pass and channel (40 lines that leave the plot no room).
TEST_F(PassesWindowTest, TenPassesOfFourChannelsAreNamedOncePerPassAndOncePerChannel) {
  // Ten passes of three frames, an hour apart, received from 10:00:00.
  std::string log;
  for (int p = 0; p < 10; ++p)
    log += Log(10 * p, 10 * p + 2, [p](int i) { return kTen + 3600 * p + 5 * (i - 10 * p); });
  const QString path = dir.filePath(QStringLiteral("ten-passes.txt"));
  WriteBytes(path, QByteArray::fromStdString(log));
  Open(path);
  PassesWindow* passes = OpenPasses();
  ASSERT_EQ(passes->Table()->model()->rowCount(), 10);
  Select(passes, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  std::vector<int> channels;
  for (int n = 0; n < 4; ++n) channels.push_back(EveryFrameChannel(n));
  for (int k = 0; k < kestrovan::kChannelCount; ++k) {
    const bool chosen = std::find(channels.begin(), channels.end(), k) != channels.end();
    compare->ChannelList()->item(k)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
  }
  ASSERT_EQ(compare->ChosenChannels(), channels);
  const ChartProbe probe(compare->Chart());
  ASSERT_EQ(probe.Plot()->Lines().size(), 40u);

  struct Entry {
    QString text;  // the line's text, or how it starts
    QColor colour;
    Qt::PenStyle stroke;
  };
  std::vector<Entry> expected;
  for (int p = 0; p < 10; ++p) {
    expected.push_back({QStringLiteral("(no station) 2026-12-01 %1:00:00").arg(10 + p),
                        chart_style::PassColour(static_cast<std::size_t>(p)), Qt::SolidLine});
  }
  for (std::size_t c = 0; c < channels.size(); ++c) {
    expected.push_back({compare->ChannelList()->item(channels[c])->text(),
                        QColor(chart_style::kLegendStrokeColour),
                        chart_style::kChannelStrokes.at(c)});
  }
  const QStringList legend = probe.Legend();
  const std::vector<LegendSwatch> swatches = probe.LegendSwatches();
  ASSERT_EQ(legend.size(), 14) << legend.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(swatches.size(), 14u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QString& line = legend[static_cast<int>(i)];
    if (i < 10) {
      EXPECT_EQ(line, expected[i].text) << i;
    } else {
      EXPECT_TRUE(line.startsWith(expected[i].text + QLatin1Char(' ')) || line == expected[i].text)
          << line.toStdString();
    }
    EXPECT_EQ(swatches[i].Colour, expected[i].colour) << i;
    EXPECT_EQ(swatches[i].Stroke, expected[i].stroke) << i;
  }
  // No line of the legend covers a label or title of an axis (the top label
  // of the y axis stands half above the plot) once the window has laid
  // itself out.
  const auto legendClear = [&probe](const char* when) {
    const std::vector<QRectF> axisTexts = probe.AxisTextBoxes();
    ASSERT_FALSE(axisTexts.empty()) << when;
    for (const QRectF& line : probe.LegendBoxes()) {
      for (const QRectF& text : axisTexts)
        EXPECT_FALSE(line.intersects(text))
            << when << ": legend line at y " << line.top() << ", axis text at y " << text.top();
    }
  };
  QCoreApplication::processEvents();
  legendClear("laid out");
  // The plot keeps more than half the window's height.
  EXPECT_GT(compare->Chart()->chart()->plotArea().height(),
            compare->Chart()->viewport()->height() / 2);
}

TEST_F(PassesWindowTest, TheComparisonSavesAsAPicture) {
  form.OpenLog(archive.toStdString());
  PassesWindow* passes = OpenPasses();
  Select(passes, {0, 3});
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  platform.NextSaveFile = dir.filePath(QStringLiteral("compared.png"));
  Control<QAction>(*compare, "SaveChartPng")->trigger();
  const QImage picture(platform.NextSaveFile);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), compare->Chart()->viewport()->size() * picture.devicePixelRatio());
}

// With limits in force, the comparison draws the limits of its channel as
// the main chart does: a line in the series' colour across the plot.
// Channels of one unit share a y axis and keep the lines; with a channel of
// another unit there is no one axis to draw them on, so none; No Limits takes
// them away. The sample limits bound the battery [16] at 6.6 and 8.12
// (yellow) and 6.0 and 8.15 (red).
TEST_F(PassesWindowTest, TheComparisonDrawsTheLimitsOfChannelsOfOneUnit) {
  const QString log = dir.filePath(QStringLiteral("sample.txt"));
  WriteBytes(log, ReadBytes(QStringLiteral(KESTROVAN_EXAMPLES "/ground-station-log.txt")));
  Open(log);
  constexpr int kBattery = 16;
  form.SelectChannel(kBattery);
  PassesWindow* passes = OpenPasses();
  Select(passes, {1, 2});
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
  // How many of the chart's rows are mostly a compared pass's colour (a
  // limit line takes its series' colour): lines across the plot, not a
  // curve's points.
  const auto limitRows = [compare] {
    QCoreApplication::processEvents();
    const QImage image =
        compare->Chart()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
      int count = 0;
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        count +=
            pixel == chart_style::PassColour(0).rgb() || pixel == chart_style::PassColour(1).rgb();
      }
      rows += count > image.width() / 4;
    }
    return rows;
  };
  EXPECT_EQ(limitRows(), 0);

  form.UseLimitsFile(
      QFile::encodeName(QStringLiteral(KESTROVAN_EXAMPLES "/limits.toml")).toStdString());
  const auto& table = kestrovan::DefaultChannels();
  int sameUnit = -1;
  int otherUnit = -1;
  for (int k = 0; k < kestrovan::kChannelCount; ++k) {
    const bool same = table[static_cast<std::size_t>(k)].Unit == table[kBattery].Unit;
    if (k != kBattery && same && sameUnit < 0) sameUnit = k;
    if (!same && otherUnit < 0) otherUnit = k;
  }
  ASSERT_GE(sameUnit, 0);
  ASSERT_GE(otherUnit, 0);
  struct Case {
    const char* what;
    std::vector<int> channels;
    bool lines;
  };
  const Case cases[] = {
      {"the battery alone", {kBattery}, true},
      {"the battery and a channel of its unit", {kBattery, sameUnit}, true},
      {"the battery and a channel of another unit", {kBattery, otherUnit}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < kestrovan::kChannelCount; ++k) {
      const bool chosen = std::find(c.channels.begin(), c.channels.end(), k) != c.channels.end();
      compare->ChannelList()->item(k)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    std::vector<int> inTableOrder = c.channels;
    std::sort(inTableOrder.begin(), inTableOrder.end());
    ASSERT_EQ(compare->ChosenChannels(), inTableOrder);
    EXPECT_EQ(limitRows() > 0, c.lines);
  }
  for (int k = 0; k < kestrovan::kChannelCount; ++k)
    compare->ChannelList()->item(k)->setCheckState(k == kBattery ? Qt::Checked : Qt::Unchecked);
  ASSERT_GT(limitRows(), 0);
  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(limitRows(), 0);
}

// With limits in force, each pass's worst limit level, for the sample log and
// an archive of it: the sample limits make frames 71 and 73 of the second
// pass yellow and frame 88 of the third red. Sorted by that column, the
// worst comes first; No Limits empties it.
TEST_F(PassesWindowTest, WithLimitsEachPassShowsItsWorstLevel) {
  const QString sample = QStringLiteral(KESTROVAN_EXAMPLES "/ground-station-log.txt");
  const QString log = dir.filePath(QStringLiteral("sample.txt"));
  WriteBytes(log, ReadBytes(sample));
  const QString sampleArchive = dir.filePath(QStringLiteral("sample.sqlite"));
  const auto run =
      kestrovan::testing::RunProgram(KESTROVAN_DECODE_PROGRAM,
                                     {"--archive", sampleArchive.toStdString(), "--station",
                                      "DK0KSV", "--no-report", log.toStdString()},
                                     {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const QString& path : {log, sampleArchive}) {
    SCOPED_TRACE(path.toStdString());
    Open(path);
    PassesWindow* passes = OpenPasses();
    // Without limits the column is there and empty, as the batch decoder's.
    EXPECT_EQ(Column(passes->Table(), kWorstLevel), (QStringList{"", "", ""}));
    form.UseLimitsFile(
        QFile::encodeName(QStringLiteral(KESTROVAN_EXAMPLES "/limits.toml")).toStdString());
    EXPECT_EQ(Column(passes->Table(), kWorstLevel), (QStringList{"within", "yellow", "red"}));
    // The header's first click (an ascending sort) puts the worst first.
    passes->Table()->sortByColumn(kWorstLevel, Qt::AscendingOrder);
    EXPECT_EQ(Column(passes->Table(), kWorstLevel), (QStringList{"red", "yellow", "within"}));
    EXPECT_EQ(Column(passes->Table(), kPass), (QStringList{"3", "2", "1"}));
    // Coloured and bold as the value boxes show a level.
    const QAbstractItemModel* model = passes->Table()->model();
    EXPECT_EQ(model->data(model->index(0, kWorstLevel), Qt::ForegroundRole).value<QColor>(),
              VbColor(kLimitRed));
    EXPECT_TRUE(model->data(model->index(0, kWorstLevel), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->data(model->index(1, kWorstLevel), Qt::ForegroundRole).value<QColor>(),
              VbColor(kLimitAmber));
    EXPECT_FALSE(model->data(model->index(2, kWorstLevel), Qt::ForegroundRole).isValid());
    passes->Table()->sortByColumn(kPass, Qt::AscendingOrder);
    Trigger(form, "MenuNoLimits");
    EXPECT_EQ(Column(passes->Table(), kWorstLevel), (QStringList{"", "", ""}));
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
