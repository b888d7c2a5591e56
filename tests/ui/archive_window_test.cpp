// The window on a mission archive: opened by its content, every frame browsed
// without the window's 999-frame limit, Go to Frame by receive time, the
// header's receive time and stations, bad archives refused, the archive never
// changed, and frames another program adds seen while it is open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include "archive/archive_import.h"
#include "archive/mission_archive.h"
#include "archive/sqlite_database.h"
#include "chart_probe.h"
#include "decoder/receive_time.h"
#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/document/archive_document.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/twips.h"
#include "ui/window/form1.h"
#include "ui/window/go_to_frame.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr kestrovan::UtcSeconds kDecember1 = 20788 * kestrovan::kSecondsPerDay;
constexpr kestrovan::UtcSeconds kTen = kDecember1 + 10 * 3600;  // 2026-12-01 10:00 UTC

// Frame i: BusTime 1000 + i, the other fields from a fixed seed.
std::string FrameLine(int i) {
  return kestrovan::testing::SeededFrame(static_cast<unsigned>(i) + 1,
                                         static_cast<std::uint32_t>(1000 + i));
}

// Frames first..last, frame i received at kTen + 5 i seconds.
std::string StampedLog(int first, int last) {
  std::string log;
  for (int i = first; i <= last; ++i) {
    log += kestrovan::FormatUtc(kTen + 5 * i) + " " + FrameLine(i) + "\n";
  }
  return log;
}

void Import(const std::string& archivePath, const std::string& log, const std::string& logPath,
            const std::string& station) {
  kestrovan::MissionArchive archive;
  ASSERT_FALSE(
      archive.Open(kestrovan::BytePath(archivePath), kestrovan::MissionArchive::Access::Writable));
  std::istringstream in(log);
  kestrovan::LogInput input;
  input.Adopt(in, kestrovan::BytePath(logPath));
  kestrovan::ImportSource source;
  source.LogPath = logPath;
  source.Station = station;
  kestrovan::ArchiveImport import(archive, source);
  kestrovan::DecodeObserver* observers[] = {&import};
  const kestrovan::DecodeResult result = kestrovan::DecodeLog(input, observers);
  import.RunEnded(result.Ok());
  ASSERT_FALSE(import.Error()) << import.Error()->Text();
}

// The same column, a frame without a value (NaN) matching one without.
::testing::AssertionResult SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << a.size() << " values against " << b.size();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (HasValue(a[i]) != HasValue(b[i]) || (HasValue(a[i]) && a[i] != b[i])) {
      return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " against " << b[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Two stations: DK0KSV hears frames 0..799, G4XYZ frames 700..1199; 1200
// frames in all, more than a log's 999.
class ArchiveWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Import(path.toStdString(), StampedLog(0, 799), "dk0ksv.txt", "DK0KSV");
    Import(path.toStdString(), StampedLog(700, 1199), "g4xyz.txt", "G4XYZ");
  }
  QScrollBar* Bar() { return Control<QScrollBar>(form, "HScroll1"); }
  ArchiveDocument* Archive() { return form.findChild<ArchiveDocument*>(); }
  QString GoTo(const QString& typed) {
    const FrameChoice choice = FindFrame(IndexOfShown(), typed);
    return choice.Frame ? QString::number(*choice.Frame) : choice.Problem;
  }
  FrameIndex IndexOfShown() { return Archive()->Index(); }

  // The batch decoder imports a pass while the window shows the archive.
  void ImportPass(int first, int last, const char* name) {
    const QString log = dir.filePath(QLatin1String(name));
    WriteBytes(log, QByteArray::fromStdString(StampedLog(first, last)));
    const auto run = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM,
        {"--archive", path.toStdString(), "--station", "PA3ABC", "--no-report", log.toStdString()},
        {"LC_ALL=C"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  // No .sqlite in the name: the archive is known by its content.
  QString path = dir.filePath(QStringLiteral("mission.data"));
};

TEST_F(ArchiveWindowTest, OpensByContentAndBrowsesEveryFrame) {
  form.OpenLog(path.toStdString());
  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1200"));
  // Seven-digit counts need the room of the BETA label.
  EXPECT_FALSE(Control<QLabel>(form, "Label4")->isVisibleTo(&form));
  EXPECT_TRUE(TextFits(Control<QLineEdit>(form, "Text2"), QStringLiteral("#1000000 / 1000000")));
  // The shown frame's reception, then the archive's summary.
  EXPECT_EQ(Text("Text4"),
            QStringLiteral("Received 2026-12-01 10:00:00 UTC by DK0KSV. mission.data: 1200 "
                           "frames from 2 logs, first received 2026-12-01 10:00 UTC, last "
                           "received 2026-12-01 11:39 UTC"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromStdString(FrameLine(0)));
  // The CSV of frames is the archive's (see FramesAsCsvAreTheBatchDecodersBytesOfTheArchive).
  EXPECT_TRUE(Control<QAction>(form, "MenuExportFrames")->isEnabled());

  // The stepping keys run over the whole archive, beyond a log's 999 frames.
  QTest::keyClick(&form, Qt::Key_End);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1200 / 1200"));
  QTest::keyClick(&form, Qt::Key_Home);
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#11 / 1200"));
  Bar()->setValue(1200);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1200 / 1200"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromStdString(FrameLine(1199)));
  EXPECT_EQ(Text("Text3(0)").section(QLatin1Char(' '), 0, 0), QStringLiteral("2199"));

  // A frame both stations received names both, with its receive time.
  Bar()->setValue(751);
  EXPECT_EQ(Control<QLineEdit>(form, "Text3(1)")->toolTip(),
            QStringLiteral("Received 2026-12-01 11:02:30 UTC by DK0KSV, G4XYZ"));
}

TEST_F(ArchiveWindowTest, TheChartShowsTheChosenChannelsOverTheArchiveOnReceiveTime) {
  form.SelectChannel(16);
  form.OpenLog(path.toStdString());
  // The one chart, over the archive's frames (numbered in archive order).
  auto* mission = Control<QChartView>(form, "MSChart1");
  EXPECT_TRUE(mission->isVisibleTo(&form));
  EXPECT_EQ(Control<QGroupBox>(form, "Frame1")->title(), QStringLiteral("Battery Voltage  [V]"));
  // The archive's axes instead of the log's Time to Scale; receive time first.
  EXPECT_FALSE(Control<QAction>(form, "MenuTimeToScale")->isEnabled());
  EXPECT_TRUE(Control<QAction>(form, "MenuAxisReceived")->isEnabled());
  EXPECT_TRUE(Control<QAction>(form, "MenuAxisReceived")->isChecked());
  Control<QAction>(form, "MenuAxisFrames")->trigger();
  EXPECT_EQ(ChartProbe(mission).FrameAxis()->titleText(), QStringLiteral("Frame (archive order)"));
  Control<QAction>(form, "MenuAxisReceived")->trigger();
  const ChartProbe probe(mission);
  EXPECT_EQ(probe.Names(), QStringList{QStringLiteral("Battery Voltage")});
  // Every frame with a value, counted in the legend over the whole archive.
  const std::vector<double>& column = Archive()->ChartColumnOf(16)->Values;
  const auto measured = std::count_if(column.begin(), column.end(), HasValue);
  EXPECT_TRUE(probe.Legend().front().contains(QStringLiteral("count %1").arg(measured)))
      << probe.Legend().front().toStdString();

  // A second channel by Ctrl+click, then back to a log: its chart again.
  form.ToggleChartChannel(0);
  EXPECT_EQ(ChartProbe(mission).Names(),
            (QStringList{QStringLiteral("Battery Voltage"), QStringLiteral("Solar Panel 1")}));
  Open(Copy("ui-two-frames.txt"));
  // The log's frames, labelled by BusTime.
  EXPECT_EQ(ChartProbe(mission).FrameAxis()->titleText(), QStringLiteral("BusTime [sec]"));
  EXPECT_TRUE(Control<QAction>(form, "MenuTimeToScale")->isEnabled());
  EXPECT_FALSE(Control<QAction>(form, "MenuAxisReceived")->isEnabled());
}

TEST_F(ArchiveWindowTest, AClickOnTheArchivesChartShowsThatFrame) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.SelectChannel(25);  // measured in every frame
  form.OpenLog(path.toStdString());
  auto* mission = Control<QChartView>(form, "MSChart1");
  Control<QAction>(form, "MenuAxisFrames")->trigger();
  // Zoomed in around frame 1105 until the points stand apart.
  for (int i = 0; i < 40; ++i) {
    const QPointF at = ChartProbe(mission).PixelOf(QPointF(1105, 0));
    QWheelEvent wheel(QPointF(at.x(), mission->height() / 2.0),
                      mission->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(mission->viewport(), &wheel);
  }
  QApplication::processEvents();
  const QPoint point = ChartProbe(mission).PixelAtX(1105);
  QTest::mouseClick(mission->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1105 / 1200"));
}

TEST_F(ArchiveWindowTest, GoToFrameTakesANumberAReceiveTimeOrABusTime) {
  form.OpenLog(path.toStdString());
  struct Case {
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {"1100", "1100"},  // a frame number beyond a log's 999
      {"#1200", "1200"},
      {"2026-12-01 10:14", "169"},     // 10:14:00 is frame 168 (0-based), received 840 s after ten
      {"2026-12-01T10:14:02", "169"},  // the nearer of 10:14:00 and 10:14:05
      {"2026-12-01 10:14:03", "170"},
      {"1205 s", "206"},  // BusTime 1000 + i
      {"1201", "202"},    // beyond the frames: a BusTime in seconds
      {"#1201", "no such frame"},
      // Typed without seconds, a time is its whole minute (or day): 11:39 meets
      // the last frame, received 11:39:55, and goes to 11:39:00's.
      {"2026-12-01 11:39", "1189"},
      {"2026-12-01", "1"},
      // Outside the span the frames were received in: said, never the first
      // or last frame.
      {"2026-12-01 09:59",
       "No frame received at \"2026-12-01 09:59\": the frames were received from 2026-12-01 "
       "10:00:00 to 2026-12-01 11:39:55 UTC."},
      {"2026-12-01 09:59:59 UTC",
       "No frame received at \"2026-12-01 09:59:59 UTC\": the frames were received from "
       "2026-12-01 10:00:00 to 2026-12-01 11:39:55 UTC."},
      {"2026-12-01T11:39:56Z",
       "No frame received at \"2026-12-01T11:39:56Z\": the frames were received from "
       "2026-12-01 10:00:00 to 2026-12-01 11:39:55 UTC."},
      {"2026-11-30",
       "No frame received at \"2026-11-30\": the frames were received from 2026-12-01 "
       "10:00:00 to 2026-12-01 11:39:55 UTC."},
      // A bad entry names every form, with the archive's own examples.
      {"10:14",
       "\"10:14\" is neither a frame number (1200, #1200), a BusTime (2199 s, 00d 00:36:39) nor "
       "a receive time (2026-12-01 11:39)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString result = GoTo(QLatin1String(c.typed));
    if (QLatin1String(c.result) == QLatin1String("no such frame")) {
      EXPECT_TRUE(result.contains(QLatin1String("No frame"))) << result.toStdString();
    } else {
      EXPECT_EQ(result, QLatin1String(c.result));
    }
  }
}

TEST_F(ArchiveWindowTest, GoToFramesExamplesComeFromTheShownFrames) {
  form.OpenLog(path.toStdString());
  const auto prompt = [this] {
    Trigger(form, "MenuGoToFrame");
    auto* dialog = form.findChild<GoToFrameDialog*>(QStringLiteral("GoToFrame"));
    const QString text = Control<QLabel>(*dialog, "GoToFramePrompt")->text();
    dialog->close();
    QApplication::processEvents();
    return text;
  };
  // The last frame: number, BusTime, and the minute it was received.
  EXPECT_EQ(prompt(),
            QStringLiteral("Frame number (1200 or #1200), or BusTime in seconds (2199 s)\n"
                           "or in days and clock time (00d 00:36:39),\n"
                           "or a receive time (2026-12-01 11:39, UTC)."));
  // Frames imported meanwhile count the next time the dialog opens.
  ImportPass(1200, 1209, "pa3abc.txt");
  Archive()->LookForNewFrames();
  EXPECT_TRUE(prompt().startsWith(QStringLiteral("Frame number (1210 or #1210)")));
  // A log has no receive-time form.
  Open(Copy("ui-two-frames.txt"));
  EXPECT_FALSE(prompt().contains(QStringLiteral("receive time")));
}

TEST_F(ArchiveWindowTest, TheArchiveIsNeverChanged) {
  struct stat before {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &before), 0);
  const QByteArray bytes = ReadBytes(path);
  form.OpenLog(path.toStdString());
  Bar()->setValue(900);
  QTest::qWait(1100);  // a look for new frames
  Control<QAction>(form, "MenuReload")->trigger();
  struct stat after {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(ArchiveWindowTest, FramesAnotherProgramAddsAreSeenAndTheViewStaysPut) {
  form.OpenLog(path.toStdString());
  Bar()->setValue(10);
  ImportPass(1200, 1209, "pa3abc.txt");
  // Within about a second, without any user action.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#10 / 1210"); }, 3000))
      << Text("Text2").toStdString();
  // Whoever watches the newest frame keeps watching the newest one.
  Bar()->setValue(1210);
  ImportPass(1210, 1211, "pa3abc-2.txt");
  Archive()->LookForNewFrames();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1212 / 1212"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromStdString(FrameLine(1211)));
}

// Another program finishing an import holds the whole archive for a moment
// (an archive in rollback-journal mode, a copy say, while it commits): a look
// then finds it busy, says nothing, and the next look sees the new frames.
TEST_F(ArchiveWindowTest, ALookThatFindsTheArchiveBusySaysNothingAndTheNextSeesTheImport) {
  // The finished import, made beside the archive: its rows are copied in.
  const QString done = dir.filePath(QStringLiteral("done.sqlite"));
  ASSERT_TRUE(QFile::copy(path, done));
  {
    const QString log = dir.filePath(QStringLiteral("pa3abc.txt"));
    WriteBytes(log, QByteArray::fromStdString(StampedLog(1200, 1209)));
    const auto run = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM,
        {"--archive", done.toStdString(), "--station", "PA3ABC", "--no-report", log.toStdString()},
        {"LC_ALL=C"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  kestrovan::SqliteDatabase(path.toStdString(), kestrovan::SqliteAccess::ReadWrite)
      .Execute("PRAGMA journal_mode=DELETE");
  form.OpenLog(path.toStdString());
  Bar()->setValue(10);
  const QString said = Text("Text4");
  {
    kestrovan::SqliteDatabase other(path.toStdString(), kestrovan::SqliteAccess::ReadWrite);
    other.Execute("ATTACH '" + done.toStdString() + "' AS done");
    other.Execute(
        "BEGIN EXCLUSIVE; DELETE FROM receptions; DELETE FROM frames; DELETE FROM logs; "
        "INSERT INTO logs SELECT * FROM done.logs; INSERT INTO frames SELECT * FROM done.frames; "
        "INSERT INTO receptions SELECT * FROM done.receptions");
    Archive()->LookForNewFrames();
    EXPECT_EQ(Text("Text4"), said);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#10 / 1200"));
    other.Execute("COMMIT");
  }
  Archive()->LookForNewFrames();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#10 / 1210"));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("1210 frames from 3 logs")))
      << Text("Text4").toStdString();
}

// The window keeps the columns it charted; after another program's import
// they are those of the archive opened afresh, whether the frames came after
// the others, moved one's receive time or went before the others.
TEST_F(ArchiveWindowTest, AfterAnImportTheChartedColumnsAreThoseOfTheArchiveOpenedAfresh) {
  ArchiveDocument shown;
  ASSERT_FALSE(shown.Open(kestrovan::BytePath(path.toStdString())));
  std::string before;
  for (int i = 0; i < 10; ++i) {
    before += kestrovan::FormatUtc(kTen - 100 + 5 * i) + " " + FrameLine(2000 + i) + "\n";
  }
  struct Step {
    const char* what;
    std::string log;
    const char* station;
  };
  const Step steps[] = {
      {"a pass received after the others", StampedLog(1200, 1209), "PA3ABC"},
      {"an earlier reception of the last frame, which keeps its place",
       kestrovan::FormatUtc(kTen + 5 * 1209 - 2) + " " + FrameLine(1209) + "\n", "OE3XYZ"},
      {"a pass received before the others", before, "VK2ABC"},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // What the chart read before the import.
    shown.ChartFramesOf();
    shown.ChartColumnOf(16);
    Import(path.toStdString(), step.log, "step" + std::to_string(++n) + ".txt", step.station);
    shown.LookForNewFrames();
    ArchiveDocument fresh;
    ASSERT_FALSE(fresh.Open(kestrovan::BytePath(path.toStdString())));
    ASSERT_EQ(shown.FrameCount(), fresh.FrameCount());
    EXPECT_TRUE(
        SameValues(shown.ChartFramesOf()->ReceiveTimes, fresh.ChartFramesOf()->ReceiveTimes));
    EXPECT_TRUE(SameValues(shown.ChartFramesOf()->BusTimes, fresh.ChartFramesOf()->BusTimes));
    EXPECT_TRUE(SameValues(shown.ChartColumnOf(16)->Values, fresh.ChartColumnOf(16)->Values));
    for (int frame : {1, fresh.FrameCount()}) {
      EXPECT_EQ(shown.Frame(frame).FrameText, fresh.Frame(frame).FrameText) << frame;
    }
  }
}

TEST_F(ArchiveWindowTest, FramesPutBeforeTheShownOneMoveItsNumberNotTheFrame) {
  form.OpenLog(path.toStdString());
  Bar()->setValue(10);
  ASSERT_EQ(Text("Text3(1)"), QString::fromStdString(FrameLine(9)));
  // Five frames received a minute before the archive's first.
  std::string early;
  for (int j = 0; j < 5; ++j) {
    early += kestrovan::FormatUtc(kTen - 60 + 5 * j) + " " +
             kestrovan::testing::SeededFrame(static_cast<unsigned>(5000 + j),
                                             static_cast<std::uint32_t>(500 + j)) +
             "\n";
  }
  const QString log = dir.filePath(QStringLiteral("early.txt"));
  WriteBytes(log, QByteArray::fromStdString(early));
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM,
      {"--archive", path.toStdString(), "--station", "PA3ABC", "--no-report", log.toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Archive()->LookForNewFrames();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#15 / 1205"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromStdString(FrameLine(9)));
  EXPECT_EQ(Bar()->value(), 15);
}

TEST_F(ArchiveWindowTest, AnArchiveCopiedOverTheOpenOneIsOpenedAfresh) {
  form.OpenLog(path.toStdString());
  const QString other = dir.filePath(QStringLiteral("other.data"));
  Import(other.toStdString(), StampedLog(0, 9), "short.txt", "DK0KSV");
  ASSERT_EQ(std::rename(other.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
  Archive()->LookForNewFrames();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 10"));
}

TEST_F(ArchiveWindowTest, ALogOpenedAfterTheArchiveTakesItsPlace) {
  form.OpenLog(path.toStdString());
  Open(Copy("ui-two-frames.txt"));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  EXPECT_FALSE(Archive()->IsOpen());
  EXPECT_TRUE(Control<QLabel>(form, "Label4")->isVisibleTo(&form));
  EXPECT_EQ(Control<QLineEdit>(form, "Text2")->width(), Px(735));
}

TEST_F(ArchiveWindowTest, BadArchivesAreRefusedAndChangeNothing) {
  form.OpenLog(path.toStdString());
  // Another program's SQLite file, and a text file chosen as an archive.
  const QString foreign = dir.filePath(QStringLiteral("other.sqlite"));
  {
    kestrovan::SqliteDatabase other(foreign.toStdString(), kestrovan::SqliteAccess::Create);
    other.Execute("CREATE TABLE notes (text TEXT)");
  }
  const QString text = Copy("ui-two-frames.txt");
  // A file that begins like an archive and is broken after its header.
  const QString broken = dir.filePath(QStringLiteral("broken.sqlite"));
  WriteBytes(broken, ReadBytes(path).left(100) + QByteArray(4096, '\x5a'));
  for (const QString& bad : {foreign, text, broken}) {
    SCOPED_TRACE(bad.toStdString());
    platform.Warnings.clear();
    platform.ArchiveChoices = {bad};  // then the dialog comes back and is cancelled
    Trigger(form, "MenuOpenArchive");
    ASSERT_EQ(platform.Warnings.size(), 1u);
    EXPECT_TRUE(platform.Warnings.front().contains(bad)) << platform.Warnings.front().toStdString();
    EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1200"));
  }
}

TEST_F(ArchiveWindowTest, OpenArchiveStartsInTheShownFilesFolderAndComesBackAfterAWrongChoice) {
  // The shown log's folder, with no name in it: Enter alone opens nothing.
  Open(Copy("ui-two-frames.txt"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
  const QString logs = dir.filePath(QStringLiteral("logs"));
  const QString wrong = logs + QStringLiteral("/pass.txt");
  WriteBytes(wrong, ReadBytes(Fixture("ui-two-frames.txt")));
  platform.ArchiveChoices = {wrong, path};
  Trigger(form, "MenuOpenArchive");
  // The log says why it is no archive, and the dialog comes back where it was
  // chosen; the archive chosen then is shown.
  ASSERT_EQ(platform.Warnings.size(), 1u);
  EXPECT_TRUE(platform.Warnings.front().contains(wrong + QStringLiteral(": not an archive")))
      << platform.Warnings.front().toStdString();
  EXPECT_EQ(platform.ArchiveFolders, (std::vector<QString>{dir.path(), logs}));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1200"));

  // Shown an archive, its folder; before any file, the working folder.
  platform.ArchiveFolders.clear();
  Trigger(form, "MenuOpenArchive");
  Form1 fresh(platform);
  Trigger(fresh, "MenuOpenArchive");
  EXPECT_EQ(platform.ArchiveFolders, (std::vector<QString>{dir.path(), QString()}));
  EXPECT_EQ(platform.Warnings.size(), 1u);
}

TEST_F(ArchiveWindowTest, ShownChannelsAsCsvAreTheArchivesFramesInArchiveOrderWithTheirReceipts) {
  // A log shown before the archive leaves nothing of its own in the file.
  Open(Copy("ui-two-frames.txt"));
  form.SelectChannel(16);
  form.OpenLog(path.toStdString());
  platform.NextSaveFile = dir.filePath(QStringLiteral("channels.csv"));
  Trigger(form, "ExportShownChannels");
  const QList<QByteArray> lines = ReadBytes(platform.NextSaveFile).split('\n');
  ASSERT_EQ(lines.size(), 1202);  // header, 1200 rows, "" after the last line end
  // A log's columns: the receive time and the stations after BusTime.
  EXPECT_TRUE(lines[0].startsWith("Frame,BusTime,Received (UTC),Stations,"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(",Whole frame\r"));
  // Frame i is received at 10:00 + 5 i s, with BusTime 1000 + i; DK0KSV
  // hears the first, G4XYZ the last.
  EXPECT_TRUE(lines[1].startsWith("1,1000,2026-12-01T10:00:00Z,DK0KSV,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1200].startsWith("1200,2199,2026-12-01T11:39:55Z,G4XYZ,"))
      << lines[1200].toStdString();
  EXPECT_TRUE(lines[1200].endsWith(",yes\r"));

  // The archive opened first: the same rows, not a header alone.
  Form1 fresh(platform);
  fresh.OpenLog(path.toStdString());
  platform.NextSaveFile = dir.filePath(QStringLiteral("first.csv"));
  Trigger(fresh, "ExportShownChannels");
  EXPECT_EQ(ReadBytes(platform.NextSaveFile).count('\n'), 1201);
}

TEST_F(ArchiveWindowTest, FramesAsCsvAreTheBatchDecodersBytesOfTheArchive) {
  form.OpenLog(path.toStdString());
  platform.NextSaveFile = dir.filePath(QStringLiteral("frames.csv"));
  ASSERT_TRUE(Control<QAction>(form, "MenuExportFrames")->isEnabled());
  Trigger(form, "MenuExportFrames");
  const QString batch = dir.filePath(QStringLiteral("batch.csv"));
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--no-report", "--csv", batch.toStdString(), path.toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(platform.NextSaveFile).count('\n'), 1201);
  EXPECT_EQ(ReadBytes(platform.NextSaveFile), ReadBytes(batch));
}

TEST_F(ArchiveWindowTest, CsvExportsShowProgressAndCancelLeavesEveryFileAsItWas) {
  form.OpenLog(path.toStdString());
  struct Case {
    const char* entry;
    const char* name;
    const char* before;  // a previous good export there, or nullptr for none
  };
  for (const Case& c : {Case{"MenuExportFrames", "new.csv", nullptr},
                        Case{"MenuExportFrames", "good.csv", "Frame,BusTime\r\n1,1000\r\n"},
                        Case{"ExportShownChannels", "new-channels.csv", nullptr},
                        Case{"ExportShownChannels", "good-channels.csv", "Frame,BusTime\r\n"}}) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.name);
    platform.NextSaveFile = dir.filePath(QLatin1String(c.name));
    if (c.before != nullptr) WriteBytes(platform.NextSaveFile, c.before);
    // Cancel at the first sign of progress, with the archive half read.
    int maximum = -1;
    int value = -1;
    QTimer::singleShot(0, &form, [this, &maximum, &value] {
      auto* progress = form.findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
      if (progress == nullptr) return;
      maximum = progress->maximum();
      value = progress->value();
      progress->cancel();
    });
    Trigger(form, c.entry);
    EXPECT_EQ(maximum, 1200);
    EXPECT_EQ(value, 1024);
    if (c.before != nullptr) {
      EXPECT_EQ(ReadBytes(platform.NextSaveFile), QByteArray(c.before));
    } else {
      EXPECT_FALSE(QFile::exists(platform.NextSaveFile));
    }
    EXPECT_EQ(form.findChild<QProgressDialog*>(QStringLiteral("ExportProgress")), nullptr);
    EXPECT_TRUE(platform.Warnings.empty());
  }
  // The archive is still looked at for new frames after the export.
  ImportPass(1200, 1209, "pa3abc.txt");
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#1 / 1210"); }, 3000))
      << Text("Text2").toStdString();
}

TEST_F(ArchiveWindowTest, ExportsProposeANameBesideTheArchive) {
  Open(Copy("ui-two-frames.txt"));
  form.OpenLog(path.toStdString());
  platform.NextSaveFile.clear();  // each dialog cancelled
  for (const char* entry : {"SaveChartPng", "MenuExportChart", "ExportShownChannels",
                            "MenuExportFrames", "ExportFramesInView"}) {
    Trigger(form, entry);
  }
  ASSERT_EQ(platform.SaveSuggestions.size(), 5u);
  EXPECT_EQ(platform.SaveSuggestions[0], dir.filePath(QStringLiteral("mission-chart.png")));
  EXPECT_EQ(platform.SaveSuggestions[1], dir.filePath(QStringLiteral("mission-chart.png")));
  EXPECT_EQ(platform.SaveSuggestions[2], dir.filePath(QStringLiteral("mission-channels.csv")));
  EXPECT_EQ(platform.SaveSuggestions[3], dir.filePath(QStringLiteral("mission-frames.csv")));
  EXPECT_EQ(platform.SaveSuggestions[4],
            dir.filePath(QStringLiteral("mission-frames-in-view.csv")));
}

// The archive's chart (on receive time) zoomed to a few frames: the rows of
// exactly those frames of the archive's own CSV, in archive order.
TEST_F(ArchiveWindowTest, FramesInViewAreTheArchivesRowsOfTheZoomedRange) {
  form.OpenLog(path.toStdString());
  ASSERT_TRUE(Control<QAction>(form, "MenuAxisReceived")->isChecked());
  const QString all = dir.filePath(QStringLiteral("all.csv"));
  platform.NextSaveFile = all;
  Trigger(form, "MenuExportFrames");
  const QList<QByteArray> rows = ReadBytes(all).split('\n');
  ASSERT_EQ(rows.size(), 1202);
  Control<ChannelChart>(form, "MSChart1")->ShowFrames(750, 760);  // both stations heard these
  const QString out = dir.filePath(QStringLiteral("in-view.csv"));
  platform.NextSaveFile = out;
  Trigger(form, "ExportFramesInView");
  QByteArray expected = rows[0] + '\n';
  for (int n = 750; n <= 760; ++n) expected += rows[n] + '\n';
  EXPECT_EQ(ReadBytes(out), expected);
}

TEST_F(ArchiveWindowTest, ImportsAreSeenAfterTheArchiveFileWasOpenedAndClosedInTheWindow) {
  form.OpenLog(path.toStdString());
  platform.NextSaveFile = dir.filePath(QStringLiteral("channels.csv"));
  Trigger(form, "ExportShownChannels");
  // The desktop's Save dialog reads the first bytes of the files it lists
  // to tell their kind: a handle on the archive opened and closed in the
  // window's process, which drops SQLite's locks of the window's connection.
  {
    QFile look(path);
    ASSERT_TRUE(look.open(QIODevice::ReadOnly));
    look.read(16);
  }
  ImportPass(1200, 1209, "pa3abc.txt");
  Archive()->LookForNewFrames();
  ImportPass(1210, 1219, "pa3abc-2.txt");
  ImportPass(1220, 1229, "pa3abc-3.txt");
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2").endsWith(QStringLiteral("/ 1230")); }, 3000))
      << Text("Text2").toStdString();
}

}  // namespace
}  // namespace kestrovan::ui::testing
