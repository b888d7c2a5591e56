// Keys, shortcuts, menus, Go to Frame and dropping a log onto the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>

#include "shown_window.h"
#include "ui/store/telemetry_store.h"
#include "ui/window/form2.h"
#include "ui/window/go_to_frame.h"

namespace kestrovan::ui::testing {
namespace {

// Fixture over the shown main window; Bar and GoTo look the scroll bar and the Go to Frame dialog
// up by object name on every call, so a dialog that has been deleted reads as null instead of
// leaving a stale pointer.
class WindowInputTest : public ShownWindowTest {
 protected:
  QScrollBar* Bar() { return Control<QScrollBar>(form, "HScroll1"); }
  GoToFrameDialog* GoTo() { return form.findChild<GoToFrameDialog*>("GoToFrame"); }
};

// From frame 50 of the 120-frame sample, Right and Left move one frame, PageDown and PageUp move
// ten (50 to 60, 50 to 40), and Home and End jump to 1 and 120, whichever control holds the focus.
TEST_F(WindowInputTest, SteppingKeysMoveThroughTheFramesFromAnyControl) {
  Open(SampleLog());
  struct Case {
    const char* focus;  // the control the key is sent to
    Qt::Key key;
    int expected;  // frame shown after the key, from frame 50
  };
  const Case cases[] = {
      {"Form1", Qt::Key_Right, 51},       {"Form1", Qt::Key_Left, 49},
      {"Text1(3)", Qt::Key_PageDown, 60}, {"Text3(1)", Qt::Key_PageUp, 40},
      {"Option1(5)", Qt::Key_Home, 1},    {"MSChart1", Qt::Key_End, 120},
      {"HScroll1", Qt::Key_Right, 51},    {"Text2", Qt::Key_Left, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
    // Each case starts again from frame 50, so no case depends on where the one before it left the
    // bar.
    Bar()->setValue(50);
    // "Form1" is the window itself rather than a child, so Control cannot find it by name.
    QWidget* target = QLatin1String(c.focus) == QLatin1String("Form1")
                          ? static_cast<QWidget*>(&form)
                          : Control<QWidget>(form, QLatin1String(c.focus));
    target->setFocus();
    QTest::keyClick(target, c.key);
    EXPECT_EQ(Bar()->value(), c.expected);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1 / 120").arg(c.expected));
    // Text3(0) starts with the BusTime in seconds; Frames is indexed by frame number, so the
    // expected frame's entry is read directly.
    EXPECT_EQ(Text("Text3(0)").section(QLatin1Char(' '), 0, 0),
              QString::number(
                  form.Log().Telemetry().Frames[static_cast<std::size_t>(c.expected)].BusTime));
  }
}

// Until a log is open, no stepping key moves the bar from 0 or fills any box.
TEST_F(WindowInputTest, SteppingKeysDoNothingBeforeALogIsOpen) {
  for (const Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home}) {
    SCOPED_TRACE(key);
    QTest::keyClick(&form, key);
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_EQ(Text("Text2"), QString());
    EXPECT_EQ(Text("Text1(5)"), QString());
    EXPECT_EQ(Text("Text3(0)"), QString());
  }
  // Once a log is open they step.
  Open(Copy("ui-three-frames.txt"));
  QTest::keyClick(&form, Qt::Key_End);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#3 / 3"));
}

// Stepping is clamped: Left on frame 1 stays at 1, PageDown from 1 stops at 3 instead of 11, and
// Right on 3 stays at 3.
TEST_F(WindowInputTest, SteppingStopsAtTheEndsOfTheLog) {
  Open(Copy("ui-three-frames.txt"));
  QTest::keyClick(&form, Qt::Key_Left);
  EXPECT_EQ(Bar()->value(), 1);
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(Bar()->value(), 3);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#3 / 3"));
  QTest::keyClick(&form, Qt::Key_Right);
  EXPECT_EQ(Bar()->value(), 3);
  // A log without frames: the keys do nothing.
  Open(Copy("ui-no-frames.txt"));
  QTest::keyClick(&form, Qt::Key_End);
  // With no frames the counter reads "#0 / 0", and End leaves it there.
  EXPECT_EQ(Text("Text2"), QStringLiteral("#0 / 0"));
}

// Ctrl+O opens whatever platform.NextFile holds, and the window then shows frame 1 of 3.
TEST_F(WindowInputTest, ShortcutsOpenExitAndShowTheAboutWindow) {
  platform.NextFile = Copy("ui-three-frames.txt");
  QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));

  QTest::keyClick(&form, Qt::Key_F1);
  ASSERT_NE(form.AboutWindow(), nullptr);
  EXPECT_TRUE(form.AboutWindow()->isVisible());

  // F1 left the About window active, so the main window is made active again before Ctrl+Q is sent
  // to it.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
  // Ctrl+Q shows up as exactly one EndProgramCalls on platform.
  EXPECT_EQ(platform.EndProgramCalls, 1);
}

// Escape on the About window deletes it, clears the main window's pointer to it, and leaves frame
// 7 showing. A later F1 builds a new About window.
TEST_F(WindowInputTest, EscapeClosesTheAboutWindowAndLeavesTheMainWindowAsItWas) {
  Open(SampleLog());
  Bar()->setValue(7);
  QTest::keyClick(&form, Qt::Key_F1);
  // A QPointer sets itself to null when its Form2 is destroyed, so the wait below can watch for
  // the deletion without touching freed memory.
  QPointer<Form2> about = form.AboutWindow();
  ASSERT_NE(about, nullptr);
  about->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(about));
  QTest::keyClick(about, Qt::Key_Escape);
  // The wait runs pending events for up to 1000 ms until the About window is gone.
  EXPECT_TRUE(QTest::qWaitFor([&about] { return about.isNull(); }, 1000));
  EXPECT_EQ(form.AboutWindow(), nullptr);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Bar()->value(), 7);
  // The next Info opens a new one.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F1);
  ASSERT_NE(form.AboutWindow(), nullptr);
  EXPECT_TRUE(form.AboutWindow()->isVisible());
}

// Checks the menu titles, each menu's action object names in order, and that Alt+F opens the File
// menu through the "&" in its title.
TEST_F(WindowInputTest, MenusKeepTheirEntriesInOrderAndOpenWithAlt) {
  const QList<QAction*> top = form.menuBar()->actions();
  QStringList titles;
  for (QAction* a : top) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Settings", "&View", "Info"}));
  // Separators are skipped, so the expected lists do not depend on where the separators sit.
  auto names = [this](const char* menu) {
    QStringList list;
    for (QAction* a : Control<QMenu>(form, QLatin1String(menu))->actions()) {
      if (!a->isSeparator()) list << a->objectName();
    }
    return list;
  };
  EXPECT_EQ(names("MnuFile"), (QStringList{"MenuTextFileOpen", "MenuOpenArchive", "MenuReload",
                                           "MenuExportFrames", "MenuExportChart", "MenuFileExit"}));
  // The limits' entries come after the others.
  EXPECT_EQ(names("MnuSettings"),
            (QStringList{"WriteTLMFile", "FollowLog", "MenuLimits", "MenuNoLimits"}));
  EXPECT_EQ(names("MnuView"), (QStringList{"MenuGoToFrame", "MenuTimeToScale", "ResetZoom",
                                           "MenuAxisFrames", "MenuAxisReceived", "MenuAxisBusTime",
                                           "ShowWholeArchive", "MenuNextViolation",
                                           "MenuPreviousViolation", "MenuPasses", "MenuStations"}));

  QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
  QMenu* file = Control<QMenu>(form, "MnuFile");
  EXPECT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 1000));
  // The menu is closed again so that later tests start without a menu open.
  file->close();
}

// Examples for the frames named below: "1203405" is 3 s from frame 8 and 13 s from frame 9, so it
// gives 8. "1203412 s" is 4 from 8 and 6 from 9, so it gives 8. "1203414" is 4 from 9, so it gives
// 9.
TEST_F(WindowInputTest, GoToFrameTakesAFrameNumberTheNearestBusTimeOrAReceiveTime) {
  Open(SampleLog());
  struct Case {
    const char* typed;
    int frame;
  };
  // Frames 7, 8 and 9 have BusTime 1203398, 1203408 and 1203418; 1203413 would
  // be as near 8 as 9, and give 8.
  for (const Case& c :
       {Case{"12", 12}, Case{"#120", 120}, Case{"1203405", 8}, Case{"1203412 s", 8},
        Case{"1203414", 9}, Case{"13d 22:16:48", 8}, Case{"1203418 sec   [13d 22:16:58]", 9},
        // The sample's lines say when: 10:14:10 is frame 2, pass 2 starts at frame 41.
        Case{"2009-05-30 10:14:12", 2}, Case{"2009-05-30 12:04", 41},
        Case{"2009-05-30T12:04:26Z", 41}}) {
    SCOPED_TRACE(c.typed);
    // Each round opens the dialog again with Ctrl+G from the active main window, because the
    // previous round's Return closed it.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
    GoToFrameDialog* dialog = GoTo();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* input = Control<QLineEdit>(*dialog, "GoToFrameText");
    QTest::keyClicks(input, QLatin1String(c.typed));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(Bar()->value(), c.frame);
    EXPECT_EQ(Text("Text2"), QStringLiteral("#%1 / 120").arg(c.frame));
    QTest::qWait(0);  // the closed dialog goes away
    // Either outcome passes: the dialog is deleted, or it is only hidden.
    EXPECT_TRUE(GoTo() == nullptr || !GoTo()->isVisible());
    QApplication::processEvents();
  }
}

// Text that names no frame keeps the dialog open with a message and leaves the bar on frame 1.
// This covers "#4" in a 3-frame log and a receive time in a log whose lines carry none.
TEST_F(WindowInputTest, GoToFrameKeepsItsWindowOpenForATextThatNamesNoFrame) {
  Open(Copy("ui-three-frames.txt"));
  Trigger(form, "MenuGoToFrame");
  GoToFrameDialog* dialog = GoTo();
  ASSERT_NE(dialog, nullptr);
  auto* input = Control<QLineEdit>(*dialog, "GoToFrameText");
  QTest::keyClicks(input, QStringLiteral("#4"));
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Control<QLabel>(*dialog, "GoToFrameMessage")->text(),
            QStringLiteral("No frame \"#4\": frames are numbered 1 to 3."));
  EXPECT_EQ(Bar()->value(), 1);
  // Lines that do not say when they were received: no frame has a time.
  input->clear();
  QTest::keyClicks(input, QStringLiteral("2026-12-01 10:14"));
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(Control<QLabel>(*dialog, "GoToFrameMessage")->text(),
            QStringLiteral("No frame received near \"2026-12-01 10:14\": none of the frames has "
                           "a receive time."));
  // A second Ctrl+G brings the same window forward.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
  // A second Ctrl+G reuses the single dialog instead of creating another.
  EXPECT_EQ(form.findChildren<GoToFrameDialog*>().size(), 1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
}

// The prompt's examples come from the shown last frame. "1204528 sec   [13d 22:35:28]" splits on "
// sec   " into "1204528" and "[13d 22:35:28]", and mid(1, 14 - 2) strips the brackets, leaving
// "13d 22:35:28".
TEST_F(WindowInputTest, GoToFramesExamplesAreTheShownLogsLastFrame) {
  Open(SampleLog());
  Bar()->setValue(120);
  // "1204528 sec   [13d 22:35:28]": the BusTime box of the last frame.
  const QStringList busTime = Text("Text3(0)").split(QStringLiteral(" sec   "));
  ASSERT_EQ(busTime.size(), 2);
  Trigger(form, "MenuGoToFrame");
  GoToFrameDialog* dialog = GoTo();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Control<QLabel>(*dialog, "GoToFramePrompt")->text(),
            QStringLiteral("Frame number (120 or #120), or BusTime in seconds (%1 s)\n"
                           "or in days and clock time (%2),\n"
                           "or a receive time (2009-05-30 13:56, UTC).")
                .arg(busTime[0], busTime[1].mid(1, busTime[1].size() - 2)));
  dialog->close();
}

// 121 and 0 are bare numbers outside 1 to 120. Each gets a message that also hints at the unit a
// BusTime needs, and the bar stays on frame 5.
TEST_F(WindowInputTest, GoToFrameSaysThatNoSuchFrameExists) {
  Open(SampleLog());
  Bar()->setValue(5);
  Trigger(form, "MenuGoToFrame");
  GoToFrameDialog* dialog = GoTo();
  ASSERT_NE(dialog, nullptr);
  auto* input = Control<QLineEdit>(*dialog, "GoToFrameText");
  for (const char* typed : {"121", "0"}) {
    SCOPED_TRACE(typed);
    input->clear();
    QTest::keyClicks(input, QLatin1String(typed));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Control<QLabel>(*dialog, "GoToFrameMessage")->text(),
              QStringLiteral("No frame \"%1\": frames are numbered 1 to 120. A BusTime needs its "
                             "unit: %1 s.")
                  .arg(QLatin1String(typed)));
    EXPECT_EQ(Bar()->value(), 5);
  }
  dialog->close();
}

// Builds a store by hand with frames 1 to 4 at BusTimes 100, 110, 130 and 1203408, and runs
// FindFrame directly without any window.
TEST(FindFrame, NumbersAndBusTimes) {
  kestrovan::TelemetryStore store;
  store.FrameCount = 4;
  // One extra entry is allocated because frames are indexed from 1, which leaves index 0 unused.
  store.Frames.resize(5);
  const int busTimes[] = {100, 110, 130, 1203408};
  for (int n = 1; n <= 4; ++n) store.Frames[static_cast<std::size_t>(n)].BusTime = busTimes[n - 1];
  struct Case {
    const char* text;
    std::optional<int> frame;
    const char* problem;  // what the window says when no frame is meant
  };
  // Worked cases: "125 s" is 15 from 110 and 5 from 130, so it gives frame 3. "600S" is nearest
  // 130, giving 3. "13d 22:16:48" is 13*86400 + 22*3600 + 16*60 + 48 = 1203408, giving 4. "[00d
  // 00:02:00]" is 120 s, which ties 110 and 130, so the first (frame 2) wins. When a frame is
  // found the problem text is empty, and the error messages quote the last frame's number and
  // BusTime as examples.
  const Case cases[] = {
      {"3", 3, ""},
      {" #4 ", 4, ""},
      {"# 2", 2, ""},
      // A bare number that is no frame of the log is never a BusTime below 1000.
      {"5", std::nullopt,
       "No frame \"5\": frames are numbered 1 to 4. A BusTime needs its unit: 5 s."},
      {"0", std::nullopt,
       "No frame \"0\": frames are numbered 1 to 4. A BusTime needs its unit: 0 s."},
      {"#5", std::nullopt, "No frame \"#5\": frames are numbered 1 to 4."},
      {"#0", std::nullopt, "No frame \"#0\": frames are numbered 1 to 4."},
      // Above 999 a bare number can only be a BusTime.
      {"1203400", 4, ""},
      {"120 s", 2, ""},  // as near 110 as 130: the first
      {"125 s", 3, ""},
      {"600S", 3, ""},
      {"101 sec", 1, ""},
      {"1203408 seconds", 4, ""},
      // The window's own forms: days and clock time, and the BusTime box's text.
      {"13d 22:16:48", 4, ""},
      {"00d 00:01:50", 2, ""},
      {"[00d 00:02:00]", 2, ""},
      {"0d 0:01:40", 1, ""},
      {"13D22:16:40", 4, ""},
      {"110 sec   [00d 00:01:50]", 2, ""},
      {"110 sec   [00d 00:01:51]", std::nullopt, "110 s is 00d 00:01:50, not [00d 00:01:51]."},
      // A BusTime outside the log's names no frame, however near frame 1 is.
      {"99 s", std::nullopt,
       "No frame at BusTime 99 s [00d 00:01:39]: the log's frames run from 100 s to 1203408 s."},
      {"14d 00:00:00", std::nullopt,
       "No frame at BusTime 1209600 s [14d 00:00:00]: the log's frames run from 100 s to "
       "1203408 s."},
      {"", std::nullopt,
       "\"\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d 22:16:48)."},
      {"abc", std::nullopt,
       "\"abc\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d 22:16:48)."},
      {"-3", std::nullopt,
       "\"-3\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d 22:16:48)."},
      {"#3 s", std::nullopt,
       "\"#3 s\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d 22:16:48)."},
      {"1.5", std::nullopt,
       "\"1.5\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d 22:16:48)."},
      {"00d 24:00:00", std::nullopt,
       "\"00d 24:00:00\" is neither a frame number (4, #4) nor a BusTime (1203408 s, 13d "
       "22:16:48)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FrameChoice choice = FindFrame(store, QLatin1String(c.text));
    EXPECT_EQ(choice.Frame, c.frame);
    EXPECT_EQ(choice.Problem, QString::fromUtf8(c.problem));
  }
  // FrameCount alone decides "no frames" here, even though Frames still holds entries.
  store.FrameCount = 0;
  EXPECT_EQ(FindFrame(store, QStringLiteral("1")).Problem,
            QStringLiteral("The window holds no frames."));
}

// FormatBusTime's output must parse back to the same seconds. The values sit at the minute, hour
// and day boundaries (59/60, 3599, 86399/86400) and go up to 16777215, which formats as 194d
// 04:20:15.
TEST(ParseDayTime, ReadsWhatTheBusTimeBoxShows) {
  // Whatever the window writes, it reads back.
  for (const std::int32_t busTime : {0, 59, 60, 3599, 86399, 86400, 1203408, 16777215}) {
    SCOPED_TRACE(busTime);
    EXPECT_EQ(ParseDayTime(QString::fromStdString(kestrovan::FormatBusTime(busTime))), busTime);
  }
  // Rejected inputs: a minute or second of 60, a missing seconds field, missing days, a day count
  // without its "d", trailing text, and a five-digit day count.
  for (const char* text : {"13d 22:60:00", "13d 22:15:60", "13d 22:15", "22:15:40", "13 22:15:40",
                           "13d 22:15:40x", "12345d 00:00:00"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDayTime(QLatin1String(text)), std::nullopt);
  }
}

// Drop sends DragEnter and sends the drop only if the enter was accepted, as a real drag would. It
// returns whether the drop itself was accepted.
class LogDropTest : public ShownWindowTest {
 protected:
  // Drags `urls` over the window and drops them; true when the window took
  // the drag.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = form.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
  }
};

// A dropped file goes through the same path as File > Open. The window shows frame 1 of 2 with its
// BusTime, the .tlm report is written next to the log, and each of the two opens records one
// pointer change on and one off.
TEST_F(LogDropTest, ADroppedLogIsOpenedLikeFileOpen) {
  Open(Copy("ui-three-frames.txt"));
  Control<QScrollBar>(form, "HScroll1")->setValue(3);
  const QString log = Copy("ui-two-frames.txt");
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(log)}));
  EXPECT_EQ(form.Log().Path().Bytes(), QFile::encodeName(log).toStdString());
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("7 sec   [00d 00:00:07]"));
  // The reset ran and the report was written, as for File > Open.
  const QString tlm = dir.filePath(QStringLiteral("ui-two-frames.tlm"));
  EXPECT_EQ(Text("Text4"), QStringLiteral("2 frames saved to ") + tlm);
  EXPECT_TRUE(ReadBytes(tlm).startsWith("Kestrovan-1 Telemetry Decoder"));
  EXPECT_EQ(platform.PointerChanges, (std::vector<bool>{true, false, true, false}));
}

// A folder, a named pipe and /dev/null are each refused at DragEnter. The open log, frame 2, the
// frame boxes and the warnings all stay untouched, and only the first open's two pointer changes
// are recorded.
TEST_F(LogDropTest, AFolderOrDeviceIsRefusedBeforeAnythingChanges) {
  const QString log = Copy("ui-three-frames.txt");
  Open(log);
  Control<QScrollBar>(form, "HScroll1")->setValue(2);
  QDir(dir.path()).mkdir(QStringLiteral("passes"));
  const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
  // mkfifo creates a named pipe, which is not a regular file.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path :
       {dir.filePath(QStringLiteral("passes")), fifo, QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(Drop({QUrl::fromLocalFile(path)}));
    EXPECT_EQ(form.Log().Path().Bytes(), QFile::encodeName(log).toStdString());
    EXPECT_EQ(Text("Text2"), QStringLiteral("#2 / 3"));
    EXPECT_FALSE(Text("Text1(0)").isEmpty());
  }
  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_EQ(platform.PointerChanges.size(), 2u);
  // F5 still reloads the log.
  Trigger(form, "MenuReload");
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  EXPECT_TRUE(platform.Warnings.empty());
}

// Two local files, or a single non-local URL, are refused and leave frame 1 of 3 showing.
TEST_F(LogDropTest, OnlyOneLocalFileIsTaken) {
  Open(Copy("ui-three-frames.txt"));
  const QUrl a = QUrl::fromLocalFile(Copy("ui-two-frames.txt"));
  const QUrl b = QUrl::fromLocalFile(Copy("ui-no-frames.txt"));
  EXPECT_FALSE(Drop({a, b}));
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/log.txt"))}));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  // A file that cannot be read is named in a warning, as from the dialog.
  const QString missing = dir.filePath(QStringLiteral("gone.txt"));
  // A missing local file is still accepted by the drag. Opening it then fails and produces exactly
  // one warning that names its path.
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(missing)}));
  ASSERT_EQ(platform.Warnings.size(), 1u);
  EXPECT_TRUE(platform.Warnings[0].contains(missing));
}

}  // namespace
}  // namespace kestrovan::ui::testing
