// Opening a log: the run, the frame view, the counter and scroll bar, the
// report, and the logs and reports that go wrong.
#include <gtest/gtest.h>

#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "chart_probe.h"
#include "report/value_explanation.h"
#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/store/telemetry_store.h"
#include "ui/texts/window_texts.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// The fixture's three frames: BusTime 60 (mux slot 0), 120 (slot 2) and
// 3661 (slot 1).
constexpr const char* kThreeFrames = "ui-three-frames.txt";
// The second fixture, used where one log must replace another: its frames show BusTime 7 and 8,
// and its frame 2 is of mux slot 3.
constexpr const char* kTwoFrames = "ui-two-frames.txt";

using OpenLogTest = WindowTest;

TEST_F(OpenLogTest, OpeningShowsFrameOneAndWritesTheReport) {
  const QString log = Copy(kThreeFrames);
  QString headerDuringRun;
  // Only the switch-on call records, so the header captured is what the window showed once the run
  // had begun, before the first frame replaced it.
  platform.OnPointerChange = [&](bool on) {
    if (on) headerDuringRun = Text("Text3(1)");
  };
  Open(log);

  EXPECT_EQ(headerDuringRun, log);  // the log's path while the run works
  // One run per Open: the busy pointer goes on once and off once, in that order.
  EXPECT_EQ(platform.PointerChanges, (std::vector<bool>{true, false}));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  // BusTime is shown twice, as plain seconds and split as days and h:m:s; 60 s reads 00d 00:01:00.
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("60 sec   [00d 00:01:00]"));
  EXPECT_EQ(Text("Text3(1)"),
            QStringLiteral("kestrovan.org 3C000000000000000000000000000000000004000000000000"));
  EXPECT_EQ(Text("Text1(0)"), QStringLiteral("-1.81"));
  // The scroll bar counts frames from 1, so its maximum equals the frame count, here 3.
  const auto* bar = Control<QScrollBar>(form, "HScroll1");
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_TRUE(bar->isEnabled());

  // The report takes the log's base name with a .tlm suffix, in the log's own folder.
  const QString tlm = dir.filePath(QStringLiteral("ui-three-frames.tlm"));
  EXPECT_EQ(Text("Text4"), QStringLiteral("3 frames saved to ") + tlm);
  const QByteArray report = ReadBytes(tlm);
  EXPECT_TRUE(report.startsWith("Kestrovan-1 Telemetry Decoder"));
  // One BusTime line per decoded frame: three frames, three lines.
  EXPECT_EQ(report.count("BusTime           : "), 3);
  EXPECT_TRUE(report.contains("Solar Panel 1     : -1.81 mA\r\n"));
  EXPECT_TRUE(platform.Warnings.empty());
}

TEST_F(OpenLogTest, WithTheReportFlagOffNoReportIsTouchedAndTheStatusStays) {
  const QString log = Copy(kThreeFrames);
  Open(log);
  const QString status = Text("Text4");
  const QString tlm = dir.filePath(QStringLiteral("ui-three-frames.tlm"));
  // A planted report, so any rewrite by the next Open shows up as changed bytes.
  WriteBytes(tlm, "an earlier report");

  // The report flag was on for the first Open; triggering the action turns it off before the log
  // is opened again.
  Trigger(form, "WriteTLMFile");
  Open(log);
  EXPECT_EQ(ReadBytes(tlm), QByteArray("an earlier report"));
  EXPECT_EQ(Text("Text4"), status);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
}

// Every value box, the header, counter and status line as they stand.
QStringList ShownTexts(const Form1& window) {
  // Gathered in a fixed order, so two snapshots compare element by element and a change in any one
  // box makes the lists differ.
  QStringList texts;
  for (int i = 0; i < kestrovan::kChannelCount; ++i) texts << BoxText(window, Indexed("Text1", i));
  for (const char* box : {"Text3(0)", "Text3(1)", "Text2", "Text4"}) {
    texts << BoxText(window, QLatin1String(box));
  }
  return texts;
}

TEST_F(OpenLogTest, CancelChangesNothing) {
  const QString log = Copy(kThreeFrames);
  Open(log);
  // Moving to frame 2 first means a cancel that reset the view to frame 1 would be caught.
  Control<QScrollBar>(form, "HScroll1")->setValue(2);
  ASSERT_EQ(Text("Text1(2)"), QStringLiteral("94.67"));
  const QStringList before = ShownTexts(form);

  // An empty path is how this test cancels the open dialog: no run may start and nothing shown may
  // change.
  Open(QString());
  // The kept path is compared as the bytes QFile::encodeName produces for the copied log.
  EXPECT_EQ(form.Log().Path().Bytes(), QFile::encodeName(log).toStdString());
  EXPECT_EQ(ShownTexts(form), before);
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 3);
  EXPECT_EQ(ChartProbe(Control<ChannelChart>(form, "MSChart1")).FramesAlongX(), 3);
  // Both pointer changes come from the first Open.
  EXPECT_EQ(platform.PointerChanges.size(), 2u);  // no run for the cancel
  // The log is still the one F5 reloads and exports are named after.
  Trigger(form, "MenuReload");
  // The reload ran the kept log: one more on and off.
  EXPECT_EQ(platform.PointerChanges.size(), 4u);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  Trigger(form, "MenuExportFrames");
  // The suggested export name is built from the kept log's base name.
  ASSERT_FALSE(platform.SaveSuggestions.empty());
  EXPECT_EQ(platform.SaveSuggestions.back(),
            dir.filePath(QStringLiteral("ui-three-frames-frames.csv")));
}

// Each dialog is seeded with the current log. Two Opens before any log get an empty path; opening
// second is seeded with first; the missing file with second; and since that open fails, the last
// dialog still starts at second.
TEST_F(OpenLogTest, TheOpenDialogStartsAtTheCurrentLog) {
  Open(QString());
  const QString first = Copy(kThreeFrames);
  Open(first);
  QDir(dir.path()).mkdir(QStringLiteral("passes"));
  const QString second = Copy(kTwoFrames, QStringLiteral("passes/two.txt"));
  Open(second);
  Open(dir.filePath(QStringLiteral("missing.txt")));
  Open(QString());
  EXPECT_EQ(platform.OpenDialogLogs,
            (std::vector<QString>{QString(), QString(), first, second, second}));
}

// The tooltip a value box shows now.
QString ToolTipOf(const Form1& window, int channel) {
  // Reads the tooltip property itself, so no hover or window exposure is needed.
  return Control<QLineEdit>(window, Indexed("Text1", channel))->toolTip();
}

// Builds the expected text with the same explainer and a '.' separator; the frame number indexes
// Frames as it is, the same 1-based number the scroll bar shows.
QString Explained(const Form1& window, int frame, int channel) {
  return QString::fromLatin1(kestrovan::ExplainValue(
      window.Log().Telemetry().Frames[static_cast<std::size_t>(frame)], channel, '.'));
}

TEST_F(OpenLogTest, EveryValueBoxExplainsItsNumberForTheShownFrame) {
  // Before any log is opened the tooltip is empty.
  EXPECT_EQ(ToolTipOf(form, 5), QString());  // before any log
  Open(Copy(kThreeFrames));
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    // The tooltips must follow the scroll bar for each frame, not stay at frame 1.
    bar->setValue(frame);
    for (int i = 0; i < kestrovan::kChannelCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ToolTipOf(form, i), Explained(form, frame, i));
    }
  }
  // Frame 3 (mux slot 1) carries the radiation value: its field, bytes and
  // calibration, the unit as the window shows it.
  const QString radiation = ToolTipOf(form, 13);
  // The explanation opens with the field name and the bytes it was read from.
  EXPECT_TRUE(radiation.startsWith(QStringLiteral("H1 = bytes "))) << radiation.toStdString();
  EXPECT_TRUE(radiation.contains(QStringLiteral(" -> 0.0013 x "))) << radiation.toStdString();
  // It ends in the unit as the window shows it, with the micro sign.
  EXPECT_TRUE(radiation.endsWith(QStringLiteral(" \u00B5Rad"))) << radiation.toStdString();
  // Frame 1 (slot 0) does not: the tooltip says which frames do.
  bar->setValue(1);
  // For a channel the frame's mux slot lacks, the tooltip names the slot and which Well Number
  // residue carries the value.
  EXPECT_EQ(ToolTipOf(form, 13),
            QStringLiteral("not in this frame (mux slot 0): carried in frames whose Well Number "
                           "mod 4 is 1"));

  // A value too wide for its box is still there in full, before the explanation.
  auto* box = Control<QLineEdit>(form, "Text1(4)");
  // Twelve pixels cannot hold the value, so the tooltip repeats the full text, then a newline,
  // then the explanation.
  box->setFixedWidth(12);
  bar->setValue(2);
  EXPECT_EQ(ToolTipOf(form, 4), box->text() + QLatin1Char('\n') + Explained(form, 2, 4));

  // A log without frames explains nothing.
  Open(Copy("ui-no-frames.txt"));
  // A log without frames leaves every tooltip empty.
  EXPECT_EQ(ToolTipOf(form, 0), QString());
}

TEST_F(OpenLogTest, RestingThePointerOnAValueBoxShowsTheExplanation) {
  Open(Copy(kThreeFrames));
  // A real tooltip needs the window on screen, so the test waits for it to be exposed before
  // sending the event.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* box = Control<QLineEdit>(form, "Text1(0)");
  // The help event carries the box centre both in the box's own coordinates and in global ones.
  QHelpEvent rest(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
  QApplication::sendEvent(box, &rest);
  // Tooltips appear asynchronously; qWaitFor polls for up to 1000 ms.
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1000));
  EXPECT_EQ(QToolTip::text(), Explained(form, 1, 0));
  // Hidden again so no later test finds it still visible.
  QToolTip::hideText();
}

TEST_F(OpenLogTest, ScrollBarShowsAnotherFrame) {
  Open(Copy(kThreeFrames));
  Control<QScrollBar>(form, "HScroll1")->setValue(3);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#3 / 3"));
  // 3661 s is one hour, one minute and one second: 00d 01:01:01.
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("3661 sec   [00d 01:01:01]"));
  EXPECT_TRUE(Text("Text3(1)").startsWith(QStringLiteral("kestrovan.org 4D0E00")));
  EXPECT_EQ(Text("Text1(1)"), QStringLiteral("8.97"));
  EXPECT_EQ(Text("Text1(27)"), QStringLiteral("2.00"));
}

TEST_F(OpenLogTest, ValueBoxesShowWholeNumbersAndTwoDecimalsInTheLocale) {
  struct Case {
    const char* locale;
    int frame;
    int channel;
    const char* text;
  };
  const Case cases[] = {
      {"C", 1, 0, "-1.81"},  {"C", 1, 4, "-15.75"},    {"C", 1, 26, "4"},
      {"C", 1, 8, "0"},      {"C", 2, 26, "6"},        {"C", 2, 27, "17.00"},
      {"C", 2, 2, "94.67"},  {"C", 2, 10, "7"},        {"C", 2, 22, "3"},
      {"C", 2, 14, "0.00"},  {"de_DE", 1, 0, "-1,81"}, {"de_DE", 2, 27, "17,00"},
      {"de_DE", 2, 26, "6"},
  };
  // Each case opens the same copied log, so the report left on disk is the one written under the
  // last case, de_DE.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " frame " + std::to_string(c.frame) + " channel " +
                 std::to_string(c.channel));
    // The short name de_DE maps to the installed de_DE.UTF-8; C stays C.
    const ScopedLocale locale(std::string(c.locale) == "C" ? "C" : "de_DE.UTF-8");
    // A fresh platform and window per case, built while the locale is in force, so nothing carries
    // over from the fixture's window.
    FakePlatform fresh;
    Form1 window(fresh);
    fresh.NextFile = Copy(kThreeFrames);
    // The fake platform hands NextFile to the open action in place of a user's choice.
    Trigger(window, "MenuTextFileOpen");
    Control<QScrollBar>(window, "HScroll1")->setValue(c.frame);
    EXPECT_EQ(BoxText(window, Indexed("Text1", c.channel)), QLatin1String(c.text));
  }
  // The report follows the same locale.
  EXPECT_TRUE(ReadBytes(dir.filePath(QStringLiteral("ui-three-frames.tlm")))
                  .contains("Solar Panel 1     : -1,81 mA\r\n"));
}

TEST(DisplayValue, EveryChannelShowsItsOwnForm) {
  enum Form { kTwoDecimals, kWhole };
  // Status bytes, counters, pages and the well number are whole numbers.
  struct Row {
    const char* name;
    Form form;
  };
  // One row per channel in channel order; the array is sized by the channel count, so a missing
  // row is zero-filled and fails its name check.
  const Row rows[kestrovan::kChannelCount] = {
      {"Solar Panel 1", kTwoDecimals},
      {"Solar Panel 2", kTwoDecimals},
      {"Solar Panel 3", kTwoDecimals},
      {"Solar Panel 4", kTwoDecimals},
      {"Solar Panel 1", kTwoDecimals},
      {"Solar Panel 2", kTwoDecimals},
      {"Solar Panel 3", kTwoDecimals},
      {"Solar Panel 4", kTwoDecimals},
      {"Bus Pow Port Stat", kWhole},
      {"Startup Counter", kWhole},
      {"SC to Ground ID", kWhole},
      {"Experiment Phase", kWhole},
      {"Payload 1 Temp", kTwoDecimals},
      {"Radiation Value", kTwoDecimals},
      {"MHX Current    *", kTwoDecimals},
      {"MHX Voltage    *", kTwoDecimals},
      {"Battery Voltage", kTwoDecimals},
      {"COMM Voltage", kTwoDecimals},
      {"Sensor Voltage", kTwoDecimals},
      {"Bus Voltage", kTwoDecimals},
      {"Payload Heater I", kTwoDecimals},
      {"Payload Curr", kTwoDecimals},
      {"Bus Data Page", kWhole},
      {"RegFile Wrap Cnt", kWhole},
      {"Payload Dat Page", kWhole},
      {"Median Crd Temp", kTwoDecimals},
      {"Well Number", kWhole},
      {"TAOS Red LED", kTwoDecimals},
      {"TAOS Green LED", kTwoDecimals},
      {"TAOS Blue LED", kTwoDecimals},
  };
  const kestrovan::ChannelTable& channels = kestrovan::DefaultChannels();
  for (int channel = 0; channel < kestrovan::kChannelCount; ++channel) {
    const Row& row = rows[channel];
    SCOPED_TRACE(std::to_string(channel) + " " + row.name);
    // The name check comes first, so a misordered table fails before any form is tested.
    ASSERT_EQ(kestrovan::TrimmedName(channels[static_cast<std::size_t>(channel)]), row.name);
    const bool whole = row.form == kWhole;
    EXPECT_EQ(IsWholeNumberChannel(channel), whole);
    // Whole-number channels drop the fraction; the rest always show two decimals.
    EXPECT_EQ(DisplayValue(channel, 3, '.'), whole ? QStringLiteral("3") : QStringLiteral("3.00"));
    // -1234.567 rounds to -1235 whole and to -1234,57 with two decimals, using the separator
    // passed in rather than the locale's.
    EXPECT_EQ(DisplayValue(channel, -1234.567, ','),
              whole ? QStringLiteral("-1235") : QStringLiteral("-1234,57"));
  }
}

TEST_F(OpenLogTest, ChannelsTheFrameDoesNotCarryAreGrey) {
  Open(Copy(kThreeFrames));
  const QColor black(0, 0, 0);
  const QColor grey(0x90, 0x90, 0x90);
  // Reads the text colour a value box paints with, which is how carried and uncarried channels are
  // told apart.
  auto colour = [this](int channel) {
    return Control<QLineEdit>(form, Indexed("Text1", channel))->palette().color(QPalette::Text);
  };
  // Frame 1 is of mux slot 0; frame 2 of slot 2.
  for (int channel : {0, 4, 8, 12, 16, 20, 24, 25, 26, 27, 28, 29})
    EXPECT_EQ(colour(channel), black);
  for (int channel : {1, 2, 3, 5, 13, 23}) EXPECT_EQ(colour(channel), grey);
  Control<QScrollBar>(form, "HScroll1")->setValue(2);
  // After moving to a slot-2 frame, channels only that slot carries turn black and channel 0,
  // carried in slot 0, turns grey.
  EXPECT_EQ(colour(2), black);
  EXPECT_EQ(colour(22), black);
  EXPECT_EQ(colour(0), grey);
}

TEST_F(OpenLogTest, ASecondLogReplacesEveryFrameOfTheFirst) {
  Open(Copy(kThreeFrames));
  Control<QScrollBar>(form, "HScroll1")->setValue(3);
  Open(Copy(kTwoFrames));
  // Counter, scroll bar and view agree on frame 1, whatever the position was.
  EXPECT_EQ(Control<QScrollBar>(form, "HScroll1")->value(), 1);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("7 sec   [00d 00:00:07]"));
  EXPECT_EQ(Control<QScrollBar>(form, "HScroll1")->maximum(), 2);
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 2);
  // Frame 3 lies past the new log's count and reads empty, not as the old log's third frame.
  EXPECT_TRUE(form.Log().Telemetry().Frame(3).FrameText.empty());
  const ChartProbe chart(Control<ChannelChart>(form, "MSChart1"));
  ASSERT_EQ(chart.FramesAlongX(), 2);
  // The frame axis is rebuilt with the new log's two BusTimes as its labels.
  EXPECT_EQ(chart.FrameAxis()->categoriesLabels(),
            (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
  // Frame 2 of the second log is of slot 3: nothing of the first log's
  // frame 2 (slot 2) shows through.
  Control<QScrollBar>(form, "HScroll1")->setValue(2);
  // The old frame 2 showed 94.67 here; the new frame 2 lacks this channel, so it reads zero.
  EXPECT_EQ(Text("Text1(2)"), QStringLiteral("0.00"));
  EXPECT_EQ(Text("Text1(27)"), QStringLiteral("6.00"));
}

TEST_F(OpenLogTest, ALogThatCannotBeOpenedIsNamedInAWarningAndChangesNoFrame) {
  Open(Copy(kThreeFrames));
  // A folder named like a log, so opening it fails with the directory error.
  QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
  struct Case {
    const char* file;
    const char* reason;
  };
  // The reasons are the system's own error texts, and each warning must hold one.
  for (const Case& c :
       {Case{"missing.txt", "No such file or directory"}, Case{"folder.txt", "Is a directory"}}) {
    SCOPED_TRACE(c.file);
    // Cleared per case, so the size check counts only this case's warnings.
    platform.Warnings.clear();
    const QString path = dir.filePath(QLatin1String(c.file));
    Open(path);
    ASSERT_EQ(platform.Warnings.size(), 1u);
    EXPECT_TRUE(platform.Warnings[0].contains(path));
    EXPECT_TRUE(platform.Warnings[0].contains(QLatin1String(c.reason)));
    // Frame count, chart, counter and value stay as the three-frame log left them.
    EXPECT_EQ(form.Log().Telemetry().FrameCount, 3);
    EXPECT_EQ(ChartProbe(Control<ChannelChart>(form, "MSChart1")).FramesAlongX(), 3);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
    EXPECT_EQ(Text("Text1(0)"), QStringLiteral("-1.81"));
    // Even a failed open ends with the busy pointer off.
    EXPECT_FALSE(platform.PointerChanges.back());
    // The window keeps the log it had: F5 reloads it.
    EXPECT_EQ(form.Log().Path().Bytes(),
              QFile::encodeName(dir.filePath(QLatin1String(kThreeFrames))).toStdString());
  }
  // Moved off frame 1 so the reload shows it ran: it goes back to #1 and raises no new warning.
  Control<QScrollBar>(form, "HScroll1")->setValue(3);
  Trigger(form, "MenuReload");
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  EXPECT_EQ(platform.Warnings.size(), 1u);
}

TEST_F(OpenLogTest, AReportThatCannotBeWrittenIsNamedInTheStatusLine) {
  const QString log = Copy(kThreeFrames);
  const QString tlm = dir.filePath(QStringLiteral("ui-three-frames.tlm"));
  // A folder takes the report's path, so the report cannot replace it.
  QDir(dir.path()).mkdir(QStringLiteral("ui-three-frames.tlm"));
  Open(log);
  EXPECT_EQ(Text("Text4"), tlm + QStringLiteral(": not a regular file; not replaced"));
  // The failed report does not stop the run, and it is named in the status line rather than in a
  // warning.
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));  // the run went on
  EXPECT_TRUE(platform.Warnings.empty());
}

TEST_F(OpenLogTest, ALogNamedLikeItsReportIsLeftIntact) {
  // The log's base name makes its report path the log itself; its bytes must survive the run.
  const QString log = Copy(kThreeFrames, QStringLiteral("pass.tlm"));
  const QByteArray before = ReadBytes(log);
  Open(log);
  EXPECT_EQ(ReadBytes(log), before);
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("is the log itself")));
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 3);
}

TEST_F(OpenLogTest, ALogWithoutFramesDisablesTheScrollBar) {
  Open(Copy("ui-no-frames.txt"));
  // With no frames the counter reads #0 / 0 and the scroll bar is disabled.
  EXPECT_EQ(Text("Text2"), QStringLiteral("#0 / 0"));
  EXPECT_FALSE(Control<QScrollBar>(form, "HScroll1")->isEnabled());
  auto* chart = Control<ChannelChart>(form, "MSChart1");
  EXPECT_TRUE(chart->chart()->series().isEmpty());
  EXPECT_EQ(ChartProbe(chart).FrameAxis(), nullptr);
  EXPECT_EQ(chart->chart()->title(), QStringLiteral("No frames to plot"));
  // The report is still written, three lines long.
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("ui-no-frames.tlm"))).count("\r\n"), 3);
  // A later log with frames brings the scroll bar back.
  Open(Copy(kTwoFrames));
  EXPECT_TRUE(Control<QScrollBar>(form, "HScroll1")->isEnabled());
}

TEST_F(OpenLogTest, ALogWithoutFrameLinesIsSaidSoInTheStatusLine) {
  // A log with frames first, so its status cannot stand for the next one.
  Open(Copy(kTwoFrames));
  // Copied under a new name, so the status must name notes.txt and not the earlier log.
  const QString notes = Copy("ui-no-frames.txt", QStringLiteral("notes.txt"));
  Open(notes);
  EXPECT_EQ(Text("Text4"), QStringLiteral("%1 holds no frame lines. 0 frames saved to %2")
                               .arg(notes, dir.filePath(QStringLiteral("notes.tlm"))));
  // With the report flag off, only the log is named.
  Trigger(form, "WriteTLMFile");
  Open(notes);
  EXPECT_EQ(Text("Text4"), QStringLiteral("%1 holds no frame lines").arg(notes));
}

// Past 999 frames the window holds every frame of the log, and the counter
// takes the room of seven digits.
TEST_F(OpenLogTest, EveryFrameOfALongLogIsShown) {
  // Builds 1001 frames whose BusTime is their position, one per LF-ended line.
  std::string log;
  for (int i = 1; i <= 1001; ++i) {
    kestrovan::testing::RawFrame raw;
    raw.busTime = static_cast<std::uint32_t>(i);
    log += kestrovan::testing::EncodeFrame(raw) + "\n";
  }
  const QString path = dir.filePath(QStringLiteral("long-pass.txt"));
  WriteBytes(path, QByteArray::fromStdString(log));
  Open(path);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1001"));
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  EXPECT_EQ(bar->maximum(), 1001);
  // The label is hidden once the counter needs seven digits.
  EXPECT_FALSE(Control<QLabel>(form, "Label4")->isVisibleTo(&form));
  bar->setValue(1001);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1001 / 1001"));
  // 1001 s is 16 min 41 s.
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("1001 sec   [00d 00:16:41]"));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("1001 frames saved to")));
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("left out")));
  // The batch decoder gets the report path "-" and its stdout is compared with the window's report
  // byte for byte.
  const kestrovan::testing::ProgramResult batch = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--report", "-", path.toStdString()}, {"LC_ALL=C"});
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("long-pass.tlm"))).toStdString(), batch.out);
  // A log of 999 frames or fewer keeps the three-digit counter and the label.
  Open(Fixture(kTwoFrames));
  EXPECT_TRUE(Control<QLabel>(form, "Label4")->isVisibleTo(&form));
}

TEST_F(OpenLogTest, TheScrollBarReachesTheLastOf999Frames) {
  std::string log;
  std::string lastFrame;
  for (int i = 1; i <= 999; ++i) {
    kestrovan::testing::RawFrame raw;
    raw.busTime = static_cast<std::uint32_t>(i);
    // The well number is a single byte, so frame 999 stores 999 - 3 x 256 = 231; red keeps the
    // full 999.
    raw.wellNumber = static_cast<std::uint8_t>(i);
    raw.red = static_cast<std::uint16_t>(i);
    lastFrame = kestrovan::testing::EncodeFrame(raw);
    // CRLF line ends here, where the long-log test used LF, so both are read.
    log += lastFrame + "\r\n";
  }
  const QString path = dir.filePath(QStringLiteral("full-store.txt"));
  WriteBytes(path, QByteArray::fromStdString(log));
  Open(path);
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  ASSERT_EQ(bar->maximum(), 999);
  bar->setValue(998);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#998 / 999"));
  bar->setValue(999);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#999 / 999"));
  // 999 s is 16 min 39 s.
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("999 sec   [00d 00:16:39]"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromStdString(lastFrame));
  EXPECT_EQ(Text("Text1(26)"), QStringLiteral("231"));  // the well number, 999 in one byte
  EXPECT_EQ(Text("Text1(27)"), QStringLiteral("999.00"));
}

TEST_F(OpenLogTest, BeforeAnyLogTheScrollBarShowsEmptyFramesUpTo999Only) {
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  // With no log the scroll bar still moves, showing empty frames against a total of 0.
  bar->setValue(5);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#5 / 0"));
  EXPECT_EQ(Text("Text1(0)"), QStringLiteral("0.00"));
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("0 sec   [00d 00:00:00]"));
  // The range stops at 999, so 1000 is refused and frame 5 stays shown.
  bar->setValue(1000);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#5 / 0"));
}

// The report of a log opened in the window is the batch decoder's, byte for
// byte.
TEST_F(OpenLogTest, TheSampleLogsReportEqualsTheBatchDecodersReportInEveryLocale) {
  // The example log is copied into the test folder so the window's report lands there.
  const QString log = dir.filePath(QStringLiteral("ground-station-log.txt"));
  WriteBytes(log, ReadBytes(QStringLiteral(KESTROVAN_EXAMPLES "/ground-station-log.txt")));
  // An installed comma locale, one that is not installed (the C library's
  // "." then, in both programs), and C.
  struct Case {
    const char* locale;
    char separator;
  };
  // An unknown locale falls back to the C library's "." in both programs, so its expected
  // separator is '.'.
  const Case cases[] = {{"C", '.'}, {"de_DE.UTF-8", ','}, {"xx_YY.UTF-8", '.'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const ScopedLocale locale(c.locale);
    FakePlatform localPlatform;
    Form1 window(localPlatform);
    localPlatform.NextFile = log;
    Trigger(window, "MenuTextFileOpen");
    EXPECT_EQ(BoxText(window, QStringLiteral("Text2")), QStringLiteral("#1 / 120"));
    const QString batchReport = dir.filePath(QStringLiteral("batch.tlm"));
    const kestrovan::testing::ProgramResult batch = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM, {"--report", batchReport.toStdString(), log.toStdString()},
        {std::string("LC_ALL=") + c.locale});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const QByteArray windowReport =
        ReadBytes(dir.filePath(QStringLiteral("ground-station-log.tlm")));
    EXPECT_EQ(windowReport, ReadBytes(batchReport));
    // Median Crd Temp is never whole: its line shows the separator.
    const qsizetype median = windowReport.indexOf("Median Crd Temp   : ");
    ASSERT_GE(median, 0);
    const QByteArray line = windowReport.mid(median, windowReport.indexOf("\r\n", median) - median);
    EXPECT_TRUE(line.contains(c.separator)) << line.toStdString();
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
