// View > Stations over an archive of three stations and over a log: each
// station's passes, frames and frames only it received; the frames of the
// checked stations alone in the main window (the counter, stepping, the
// chart, the Passes window and the exports follow), and every frame again.
#include "ui/stations/stations_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QChartView>
#include <sstream>

#include "archive/archive_import.h"
#include "archive/mission_archive.h"
#include "chart_probe.h"
#include "decoder/utc_time.h"
#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/document/archive_document.h"
#include "ui/passes/passes_window.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr kestrovan::UtcSeconds kTen = 1796119200;  // 2026-12-01 10:00:00 UTC

// Frame i: BusTime 1000 + i, the other fields from a fixed seed.
std::string FrameLine(int i) {
  return kestrovan::testing::SeededFrame(static_cast<unsigned>(i) + 1,
                                         static_cast<std::uint32_t>(1000 + i));
}

// Frames first..last, frame i received at `start` + `step` (i - first) seconds.
std::string Log(int first, int last, kestrovan::UtcSeconds start, int step) {
  std::string log;
  for (int i = first; i <= last; ++i) {
    log += kestrovan::FormatUtc(start + step * (i - first)) + " " + FrameLine(i) + "\n";
  }
  return log;
}

// Each station's row as the table shows it: station, passes, frames, only here.
QStringList Rows(const QTableWidget* table) {
  QStringList rows;
  for (int row = 0; row < table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < StationsWindow::kColumnCount; ++column) {
      cells << table->item(row, column)->text();
    }
    rows << cells.join(QLatin1Char(','));
  }
  return rows;
}

// Three stations. AA1 hears frames 0..9 from 10:00:00 every 5 s and frames
// 100..1199 an hour later every second (two passes); BB2 frames 5..14 a
// second after AA1 (overlapping AA1's first pass); CC3 frames 2000..2004 at
// noon. In archive order: frames 0..14 are numbers 1..15, 100..1199 are
// 16..1115, CC3's 1116..1120. BB2 and CC3 alone: frames 5..14 and 2000..2004,
// more than a thousand of AA1's frames between them.
class StationsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Import(Log(0, 9, kTen, 5) + Log(100, 1199, kTen + 3600, 1), "aa1.txt", "AA1");
    Import(Log(5, 14, kTen + 26, 5), "bb2.txt", "BB2");
    Import(Log(2000, 2004, kTen + 7200, 5), "cc3.txt", "CC3");
  }

  void Import(const std::string& log, const std::string& logPath, const std::string& station) {
    kestrovan::MissionArchive mission;
    ASSERT_FALSE(mission.Open(kestrovan::BytePath(archive.toStdString()),
                              kestrovan::MissionArchive::Access::Writable));
    std::istringstream in(log);
    kestrovan::LogInput input;
    input.Adopt(in, kestrovan::BytePath(logPath));
    kestrovan::ImportSource source;
    source.LogPath = logPath;
    source.Station = station;
    kestrovan::ArchiveImport import(mission, source);
    kestrovan::DecodeObserver* observers[] = {&import};
    const kestrovan::DecodeResult result = kestrovan::DecodeLog(input, observers);
    import.RunEnded(result.Ok());
    ASSERT_FALSE(import.Error()) << import.Error()->Text();
  }

  StationsWindow* OpenStations() {
    Trigger(form, "MenuStations");
    return form.Stations();
  }

  // Checks exactly `stations` and shows their frames.
  void ShowOnly(const QStringList& stations) {
    StationsWindow* window = OpenStations();
    QTableWidget* table = window->Table();
    for (int row = 0; row < table->rowCount(); ++row) {
      QTableWidgetItem* name = table->item(row, StationsWindow::kStation);
      name->setCheckState(stations.contains(name->text()) ? Qt::Checked : Qt::Unchecked);
    }
    Control<QPushButton>(*window, "ShowCheckedStations")->click();
  }

  // The batch decoder's CSV of the whole archive, line by line.
  QList<QByteArray> BatchLines() {
    const QString batch = dir.filePath(QStringLiteral("batch.csv"));
    const auto run = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM,
        {"--no-report", "--csv", batch.toStdString(), archive.toStdString()}, {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadBytes(batch).split('\n');
  }

  QScrollBar* Bar() { return Control<QScrollBar>(form, "HScroll1"); }

  QString archive = dir.filePath(QStringLiteral("mission.sqlite"));
};

// The numbers (in the whole archive) of the frames BB2 and CC3 received.
std::vector<int> NumbersOfBb2AndCc3() {
  std::vector<int> numbers;
  for (int n = 6; n <= 15; ++n) numbers.push_back(n);
  for (int n = 1116; n <= 1120; ++n) numbers.push_back(n);
  return numbers;
}

TEST_F(StationsWindowTest, TheTableCountsEachStationsPassesFramesAndTheFramesOnlyItReceived) {
  form.OpenLog(archive.toStdString());
  StationsWindow* stations = OpenStations();
  ASSERT_NE(stations, nullptr);
  EXPECT_TRUE(stations->isVisible());
  EXPECT_EQ(Control<QAction>(form, "MenuStations")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  QTableWidget* table = stations->Table();
  const QStringList headers = {"Station", "Passes", "Frames", "Only this station"};
  for (int column = 0; column < StationsWindow::kColumnCount; ++column) {
    EXPECT_EQ(table->horizontalHeaderItem(column)->text(), headers[column]);
  }
  EXPECT_EQ(Rows(table), (QStringList{"AA1,2,1110,1105", "BB2,1,10,5", "CC3,1,5,5"}));
  EXPECT_EQ(Control<QLabel>(*stations, "StationsSummary")->text(),
            QStringLiteral("3 stations, 1120 frames; every frame shown"));
  // Every station's frames shown: every box checked, nothing to give back.
  EXPECT_EQ(stations->CheckedStations(), (std::vector<std::string>{"AA1", "BB2", "CC3"}));
  EXPECT_TRUE(Control<QPushButton>(*stations, "ShowCheckedStations")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(*stations, "ShowAllStations")->isEnabled());

  // Counts sort as numbers ("5" before "10"), both ways.
  table->sortItems(StationsWindow::kFrames, Qt::AscendingOrder);
  EXPECT_EQ(Rows(table), (QStringList{"CC3,1,5,5", "BB2,1,10,5", "AA1,2,1110,1105"}));
  table->sortItems(StationsWindow::kOnlyHere, Qt::DescendingOrder);
  EXPECT_EQ(Rows(table).front(), QStringLiteral("AA1,2,1110,1105"));

  // Nothing checked would show nothing: the button is off.
  for (int row = 0; row < table->rowCount(); ++row) {
    table->item(row, StationsWindow::kStation)->setCheckState(Qt::Unchecked);
  }
  EXPECT_FALSE(Control<QPushButton>(*stations, "ShowCheckedStations")->isEnabled());
}

// A station that received a frame twice (in two of its logs) received one
// frame: counted once, and still its own when no other station has it.
TEST_F(StationsWindowTest, AFrameOneStationReceivedTwiceCountsOnceAndStaysItsOwn) {
  Import(Log(2000, 2000, kTen + 7300, 5), "cc3-again.txt", "CC3");
  form.OpenLog(archive.toStdString());
  StationsWindow* stations = OpenStations();
  EXPECT_EQ(Rows(stations->Table()), (QStringList{"AA1,2,1110,1105", "BB2,1,10,5", "CC3,1,5,5"}));
  EXPECT_EQ(Control<QLabel>(*stations, "StationsSummary")->text(),
            QStringLiteral("3 stations, 1120 frames; every frame shown"));
}

TEST_F(StationsWindowTest, ALogShowsItsOneStationAndCannotBeNarrowed) {
  const QString log = dir.filePath(QStringLiteral("pass.txt"));
  WriteBytes(log, QByteArray::fromStdString(Log(0, 5, kTen, 5) + Log(6, 7, kTen + 3600, 5)));
  Open(log);
  StationsWindow* stations = OpenStations();
  EXPECT_EQ(Rows(stations->Table()), (QStringList{"(no station),2,8,8"}));
  EXPECT_FALSE(stations->Table()->item(0, StationsWindow::kStation)->flags() &
               Qt::ItemIsUserCheckable);
  EXPECT_FALSE(Control<QPushButton>(*stations, "ShowCheckedStations")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(*stations, "ShowAllStations")->isEnabled());
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 8"));

  // An archive opened while the window is open: its stations, which can be chosen.
  form.OpenLog(archive.toStdString());
  EXPECT_EQ(stations->Table()->rowCount(), 3);
  EXPECT_TRUE(stations->Table()->item(0, StationsWindow::kStation)->flags() &
              Qt::ItemIsUserCheckable);
}

TEST_F(StationsWindowTest, TheCheckedStationsFramesAloneAreCountedSteppedAndCharted) {
  form.OpenLog(archive.toStdString());
  // Frame 7, which AA1 and BB2 received, stays shown under its new number.
  Bar()->setValue(8);
  ShowOnly({"BB2", "CC3"});
  EXPECT_EQ(Text("Text2"), QStringLiteral("#3 / 15"));
  EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" - Stations: BB2, CC3 (2 of 3)")))
      << form.windowTitle().toStdString();
  EXPECT_TRUE(Text("Text4").endsWith(QStringLiteral("; Stations: BB2, CC3 (2 of 3)")))
      << Text("Text4").toStdString();
  EXPECT_EQ(Control<QLabel>(*form.Stations(), "StationsSummary")->text(),
            QStringLiteral("3 stations, 1120 frames; 15 frames shown"));
  EXPECT_TRUE(Control<QPushButton>(*form.Stations(), "ShowAllStations")->isEnabled());

  struct Step {
    int to;
    const char* received;  // the status line's start
  };
  const Step steps[] = {
      {1, "Received 2026-12-01 10:00:25 UTC by AA1, BB2."},
      {6, "Received 2026-12-01 10:00:51 UTC by BB2."},
      {11, "Received 2026-12-01 12:00:00 UTC by CC3."},
      {15, "Received 2026-12-01 12:00:20 UTC by CC3."},
  };
  for (const Step& step : steps) {
    Bar()->setValue(step.to);
    EXPECT_TRUE(Text("Text4").startsWith(QLatin1String(step.received)))
        << step.to << ": " << Text("Text4").toStdString();
  }
  EXPECT_EQ(Bar()->maximum(), 15);

  // The chart holds the 15 frames.
  Trigger(form, "MenuAxisFrames");
  const ChartProbe probe(Control<QChartView>(form, "MSChart1"));
  EXPECT_DOUBLE_EQ(probe.View().Low, 0.5);
  EXPECT_DOUBLE_EQ(probe.View().High, 15.5);

  // The Passes window: the shown stations' passes, numbered as the frames now are.
  Trigger(form, "MenuPasses");
  PassesWindow* passes = form.Passes();
  QTableView* table = passes->Table();
  ASSERT_EQ(table->model()->rowCount(), 2);
  emit table->doubleClicked(table->model()->index(1, 1));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#11 / 15"));
  // Open while the choice changes, it follows.
  ShowOnly({"CC3"});
  EXPECT_EQ(table->model()->rowCount(), 1);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 5"));
}

TEST_F(StationsWindowTest, ExportsHoldTheShownFramesNumberedAsTheWindowNumbersThem) {
  const QList<QByteArray> batch = BatchLines();
  ASSERT_EQ(batch.size(), 1122);  // header, 1120 rows, "" after the last line end
  form.OpenLog(archive.toStdString());
  ShowOnly({"BB2", "CC3"});

  // The whole archive's rows of the shown frames, renumbered 1..15.
  QByteArray expected = batch.front() + '\n';
  int k = 0;
  for (const int n : NumbersOfBb2AndCc3()) {
    const QByteArray& row = batch.at(n);
    expected += QByteArray::number(++k) + row.mid(row.indexOf(',')) + '\n';
  }
  struct Export {
    const char* action;
    const char* file;
  };
  for (const Export& e :
       {Export{"MenuExportFrames", "frames.csv"}, Export{"ExportFramesInView", "in-view.csv"}}) {
    SCOPED_TRACE(e.action);
    platform.NextSaveFile = dir.filePath(QLatin1String(e.file));
    Trigger(form, e.action);
    EXPECT_EQ(ReadBytes(platform.NextSaveFile), expected);
  }
  platform.NextSaveFile = dir.filePath(QStringLiteral("channels.csv"));
  Trigger(form, "ExportShownChannels");
  const QList<QByteArray> channels = ReadBytes(platform.NextSaveFile).split('\n');
  ASSERT_EQ(channels.size(), 17);
  EXPECT_TRUE(channels[11].startsWith("11,3000,2026-12-01T12:00:00Z,CC3,"))
      << channels[11].toStdString();
}

TEST_F(StationsWindowTest, ShowAllStationsAndAnotherOpeningGiveEveryFrameBack) {
  form.OpenLog(archive.toStdString());
  const QString title = form.windowTitle();
  struct Case {
    const char* what;
    std::function<void()> back;
  };
  const Case cases[] = {
      {"Show All Stations",
       [this] { Control<QPushButton>(*form.Stations(), "ShowAllStations")->click(); }},
      {"every box checked",
       [this] {
         ShowOnly({"AA1", "BB2", "CC3"});
       }},
      {"the archive opened again", [this] { form.OpenLog(archive.toStdString()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowOnly({"CC3"});
    Bar()->setValue(3);
    ASSERT_EQ(Text("Text2"), QStringLiteral("#3 / 5"));
    c.back();
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Stations:")))
        << Text("Text4").toStdString();
    EXPECT_EQ(Bar()->maximum(), 1120);
    EXPECT_EQ(form.Stations()->CheckedStations(), (std::vector<std::string>{"AA1", "BB2", "CC3"}));
    platform.NextSaveFile = dir.filePath(QStringLiteral("all.csv"));
    Trigger(form, "MenuExportFrames");
    EXPECT_EQ(ReadBytes(platform.NextSaveFile), BatchLines().join('\n'));
  }
}

TEST_F(StationsWindowTest, ImportsWhileStationsAreChosenAreSeenThenAndWithEveryStationAgain) {
  form.OpenLog(archive.toStdString());
  ShowOnly({"CC3"});
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 5"));
  auto* document = form.findChild<ArchiveDocument*>();
  ASSERT_NE(document, nullptr);
  struct Step {
    const char* what;
    std::string log;
    const char* station;
    int shown;
  };
  const Step steps[] = {
      {"another station's later frames", Log(3000, 3001, kTen + 9000, 5), "AA1", 5},
      {"the chosen station's later frames", Log(4000, 4002, kTen + 9600, 5), "CC3", 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Import(step.log, std::string(step.what) + ".txt", step.station);
    document->LookForNewFrames();
    EXPECT_EQ(Bar()->maximum(), step.shown);
  }
  Bar()->setValue(8);
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Received 2026-12-01 12:40:10 UTC by CC3.")))
      << Text("Text4").toStdString();

  // Every station's frames again: the whole archive with both imports.
  Control<QPushButton>(*form.Stations(), "ShowAllStations")->click();
  EXPECT_EQ(Bar()->maximum(), 1125);
  Trigger(form, "MenuAxisFrames");
  const ChartProbe probe(Control<QChartView>(form, "MSChart1"));
  EXPECT_DOUBLE_EQ(probe.View().High, 1125.5);
  platform.NextSaveFile = dir.filePath(QStringLiteral("all.csv"));
  Trigger(form, "MenuExportFrames");
  EXPECT_EQ(ReadBytes(platform.NextSaveFile), BatchLines().join('\n'));
}

// On a large archive the summary says what is read while the reading holds
// the event loop, and then gives the counts again.
TEST_F(StationsWindowTest, ALargeDocumentsReadingIsSaidWhileItLasts) {
  form.OpenLog(archive.toStdString());
  ArchiveDocument* shown = form.findChild<ArchiveDocument*>();
  ASSERT_NE(shown, nullptr);
  // Every document counts as large here.
  StationsWindow window(
      &form, [shown]() -> ShownDocument& { return *shown; }, 0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QLabel* summary = Control<QLabel>(window, "StationsSummary");
  struct PaintedTexts : QObject {
    QStringList texts;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) texts << static_cast<QLabel*>(watched)->text();
      return false;
    }
  } painted;
  summary->installEventFilter(&painted);
  window.Refresh();
  window.Table()->item(1, StationsWindow::kStation)->setCheckState(Qt::Unchecked);
  window.ShowChecked();
  summary->removeEventFilter(&painted);
  EXPECT_TRUE(
      painted.texts.contains(QStringLiteral("Counting each station's frames of 1120 frames\u2026")))
      << painted.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(painted.texts.contains(
      QStringLiteral("Choosing the stations' frames among 1120 frames\u2026")))
      << painted.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(summary->text().startsWith(QStringLiteral("3 stations, 1120 frames")))
      << summary->text().toStdString();
}

}  // namespace
}  // namespace kestrovan::ui::testing
