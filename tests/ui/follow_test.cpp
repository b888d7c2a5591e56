// The window following a log that a writer in the test grows in pieces,
// truncates and replaces: after each step it agrees with a fresh decode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/store/telemetry_store.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// While it lives, file access from this thread follows the permission bits
// even for root: the override capabilities are set aside, so that a log made
// unreadable by chmod cannot be read.
class PermissionBitsApply {
 public:
  PermissionBitsApply() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionBitsApply() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsApply(const PermissionBitsApply&) = delete;
  PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

class FollowTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    log = dir.filePath(QStringLiteral("pass.txt")).toStdString();
  }
  void Append(const std::string& text) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << text;
  }
  void Write(const std::string& text) {
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    out << text;
  }
  void Look() { form.LookAtFollowedLog(); }
  QScrollBar* Bar() { return Control<QScrollBar>(form, "HScroll1"); }

  // The window's report and frames against the batch decoder's report of the
  // log as it now stands.
  void ExpectAgreesWithAFreshDecode() {
    const std::string fresh = dir.filePath(QStringLiteral("fresh.tlm")).toStdString();
    const kestrovan::testing::ProgramResult batch = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM, {"--report", fresh, log}, {"LC_ALL=C"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const std::string report = kestrovan::testing::ReadFile(Report());
    const std::string expected = kestrovan::testing::ReadFile(fresh);
    // Compared whole, but not printed whole: a report holds a thousand blocks.
    EXPECT_TRUE(report == expected)
        << "the window's report has " << report.size() << " bytes, a fresh one " << expected.size();
    const int frames = std::stoi(batch.out);  // "N frames saved to ..."
    const int shown = frames;                 // every frame, past 999 too
    EXPECT_EQ(form.Log().Telemetry().FrameCount, shown);
    EXPECT_EQ(Bar()->maximum(), std::max(shown, 0));
    EXPECT_TRUE(Text("Text2").endsWith(QStringLiteral(" / %1").arg(shown)))
        << Text("Text2").toStdString();
  }

  std::string Report() const { return dir.filePath(QStringLiteral("pass.tlm")).toStdString(); }

  std::string log;
};

TEST_F(FollowTest, NewFramesArriveWhileTheUserStaysWhereHeIs) {
  Write("# pass\r\n" + kestrovan::testing::CountingFrameLine(1) + "\r\n" +
        kestrovan::testing::CountingFrameLine(2) + "\r\n" +
        kestrovan::testing::CountingFrameLine(3) + "\r\n");
  Open(QString::fromStdString(log));
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));

  // A line in two pieces: nothing of it until its line end.
  const std::string line = kestrovan::testing::CountingFrameLine(4);
  Append(line.substr(0, 40));
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  Append(line.substr(40) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 4"));  // frame 1 stays in view
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("10 sec   [00d 00:00:10]"));
  EXPECT_TRUE(Text("Text4").startsWith(
      QStringLiteral("Following %1: 4 frames, the last at ").arg(QString::fromStdString(log))))
      << Text("Text4").toStdString();
  ExpectAgreesWithAFreshDecode();

  // Whoever watches the newest frame is taken to the next one.
  Bar()->setValue(4);
  Append(kestrovan::testing::CountingFrameLine(5) + "\r\nnoise\r\n" +
         kestrovan::testing::CountingFrameLine(6) + "\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#6 / 6"));
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("60 sec   [00d 00:01:00]"));
  ExpectAgreesWithAFreshDecode();
}

TEST_F(FollowTest, AFrameTakenFromHalfALineAtOpenIsRedoneWhenTheLineEnds) {
  const std::string line = kestrovan::testing::CountingFrameLine(7);
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n" + line.substr(0, 36));
  Open(QString::fromStdString(log));
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  Append(line.substr(36) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  Bar()->setValue(2);
  EXPECT_EQ(Text("Text3(1)").toStdString(), line.substr(13));
  ExpectAgreesWithAFreshDecode();
}

TEST_F(FollowTest, AReplacedLogIsRunAgainAndAVanishedOneIsWaitedFor) {
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n" +
        kestrovan::testing::CountingFrameLine(2) + "\r\n" +
        kestrovan::testing::CountingFrameLine(3) + "\r\n");
  Open(QString::fromStdString(log));
  Bar()->setValue(3);

  std::filesystem::resize_file(log, kestrovan::testing::CountingFrameLine(1).size() + 2);
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("was replaced or cut short")));
  ExpectAgreesWithAFreshDecode();

  const std::string next = dir.filePath(QStringLiteral("next.txt")).toStdString();
  {
    std::ofstream out(next, std::ios::binary);
    out << kestrovan::testing::CountingFrameLine(40) << "\r\n"
        << kestrovan::testing::CountingFrameLine(41) << "\r\n";
  }
  std::filesystem::rename(next, log);
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  ExpectAgreesWithAFreshDecode();

  std::filesystem::rename(log, log + ".away");
  Look();
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("is gone")));
  std::filesystem::rename(log + ".away", log);
  Append(kestrovan::testing::CountingFrameLine(42) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  ExpectAgreesWithAFreshDecode();
}

TEST_F(FollowTest, FollowLogOffStopsAtOnceAndReloadRunsTheLogAgain) {
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  auto* follow = Control<QAction>(form, "FollowLog");
  ASSERT_TRUE(follow->isChecked());  // on at start
  follow->trigger();
  Append(kestrovan::testing::CountingFrameLine(2) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));

  // File > Reload (F5), whether following or not.
  auto* reload = Control<QAction>(form, "MenuReload");
  EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::Key_F5));
  reload->trigger();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  ExpectAgreesWithAFreshDecode();
  follow->trigger();
  EXPECT_TRUE(follow->isChecked());
}

TEST_F(FollowTest, ReloadWhileTheLogIsGoneKeepsTheLogAndKeepsWaitingForIt) {
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n" +
        kestrovan::testing::CountingFrameLine(2) + "\r\n");
  Open(QString::fromStdString(log));
  Bar()->setValue(2);
  std::filesystem::rename(log, log + ".away");
  Look();
  ASSERT_TRUE(Text("Text4").contains(QStringLiteral("is gone")));
  const QString waiting = Text("Text4");

  // F5 says the log cannot be opened, and changes nothing else.
  Control<QAction>(form, "MenuReload")->trigger();
  ASSERT_EQ(platform.Warnings.size(), 1u);
  EXPECT_TRUE(platform.Warnings[0].contains(QString::fromStdString(log)));
  EXPECT_EQ(form.Log().Path().Bytes(), log);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#2 / 2"));
  EXPECT_FALSE(Text("Text1(0)").isEmpty());
  EXPECT_EQ(Text("Text4"), waiting);

  // Following still waits for it, also after Follow Log off and on.
  auto* follow = Control<QAction>(form, "FollowLog");
  follow->trigger();
  follow->trigger();
  ASSERT_TRUE(follow->isChecked());
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("is gone")));
  std::filesystem::rename(log + ".away", log);
  Append(kestrovan::testing::CountingFrameLine(3) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#3 / 3"));
  ExpectAgreesWithAFreshDecode();
  // And F5 reloads it.
  Control<QAction>(form, "MenuReload")->trigger();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  EXPECT_EQ(platform.Warnings.size(), 1u);
}

TEST_F(FollowTest, TheWatcherLooksByItselfWithinAboutASecond) {
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  Append(kestrovan::testing::CountingFrameLine(2) + "\r\n");
  // On the last (only) frame, the view moves on to the new one.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#2 / 2"); }, 5000));

  // Another log opened: the first one is no longer followed.
  const QString other = Copy("ui-two-frames.txt");
  Open(other);
  Append(kestrovan::testing::CountingFrameLine(3) + "\r\n");
  QTest::qWait(1500);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  EXPECT_EQ(form.Log().Telemetry().Frames[1].BusTime, 7);
}

// A half line is taken after a quiet while, also when no notice of the file
// system comes after it: the window looks once a second by itself.
TEST_F(FollowTest, AHalfLineIsTakenByTheLookOnceASecond) {
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  Bar()->setValue(1);
  const std::string line = kestrovan::testing::CountingFrameLine(2);
  Append(line.substr(0, 50));  // the last notice of the file system
  EXPECT_TRUE(QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#2 / 2"); }, 5000))
      << Text("Text2").toStdString();
  EXPECT_EQ(Text("Text3(1)").toStdString(), line.substr(13, 50 - 13));
}

// A followed log past 999 frames: the window and the report hold every
// frame, and a frame taken from half a line there is made whole in both.
TEST_F(FollowTest, WindowAndReportGoOnPast999Frames) {
  std::string text;
  for (std::uint32_t n = 1; n <= 1001; ++n)
    text += kestrovan::testing::CountingFrameLine(n) + "\r\n";
  const std::string half = kestrovan::testing::CountingFrameLine(1002);
  Write(text + half.substr(0, 40));
  Open(QString::fromStdString(log));
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 1002"));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("1002 frames saved to ")));
  ExpectAgreesWithAFreshDecode();

  Bar()->setValue(1002);  // the newest frame is watched from now on
  Append(half.substr(40) + "\r\n" + kestrovan::testing::CountingFrameLine(1003) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1003 / 1003"));
  EXPECT_EQ(Text("Text3(1)").toStdString(), kestrovan::testing::CountingFrameLine(1003).substr(13));
  EXPECT_EQ(form.Log().Telemetry().Frame(1002).FrameText,
            kestrovan::testing::CountingFrameLine(1002).substr(13));
  EXPECT_TRUE(Text("Text4").startsWith(
      QStringLiteral("Following %1: 1003 frames, the last at ").arg(QString::fromStdString(log))))
      << Text("Text4").toStdString();
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("holds")));
  ExpectAgreesWithAFreshDecode();
}

// Settings > Write TLM File off and on again while following: the report is
// written whole, never with the frames of the while in between missing.
TEST_F(FollowTest, TheReportFlagTurnedOnAgainWritesTheReportWhole) {
  auto* flag = Control<QAction>(form, "WriteTLMFile");
  for (const std::uint32_t frames : {3u, 1000u}) {
    SCOPED_TRACE(frames);
    std::string text;
    for (std::uint32_t n = 1; n <= frames; ++n)
      text += kestrovan::testing::CountingFrameLine(n) + "\r\n";
    Write(text);
    Open(QString::fromStdString(log));
    ASSERT_TRUE(flag->isChecked());
    flag->trigger();
    Append(kestrovan::testing::CountingFrameLine(frames + 1) + "\r\n");
    Look();
    flag->trigger();
    Append(kestrovan::testing::CountingFrameLine(frames + 2) + "\r\n");
    Look();
    ExpectAgreesWithAFreshDecode();
    EXPECT_TRUE(Text("Text4").contains(QStringLiteral("Following %1: %2 frames")
                                           .arg(QString::fromStdString(log))
                                           .arg(frames + 2)));
  }

  // A log opened with the flag off has its report once the flag is on.
  std::filesystem::remove(Report());
  flag->trigger();
  Write(kestrovan::testing::CountingFrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  Append(kestrovan::testing::CountingFrameLine(2) + "\r\n");
  Look();
  EXPECT_FALSE(std::filesystem::exists(Report()));
  flag->trigger();
  EXPECT_EQ(Text("Text4"),
            QStringLiteral("2 frames saved to %1").arg(QString::fromStdString(Report())));
  ExpectAgreesWithAFreshDecode();
}

// What goes wrong while a log is followed, one case a row: the log cannot be
// read, is rewritten in place, or its report cannot be written. The window
// says so at once and keeps saying it while frame updates come, goes on
// showing the frames it can, and once the fault is gone its report and frames
// equal a fresh decode of the log as it then stands.
class FollowFaultTest : public FollowTest {
 public:
  // A look at the log, by a reader that cannot read it while it is made
  // unreadable, even as root.
  void LookUnderFault() {
    std::optional<PermissionBitsApply> bits;
    if (readFault) bits.emplace();
    Look();
  }
  void ReplaceReport(const std::function<void(const std::string&)>& make) {
    std::filesystem::remove(Report());
    make(Report());
  }
  // The log's bytes from `offset` on, by a writer that keeps its own offset.
  void WriteAt(std::uint64_t offset, const std::string& text) {
    const int fd = ::open(log.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  std::string NewPass(std::uint32_t frames) {
    std::string text;
    for (std::uint32_t n = 40; n < 40 + frames; ++n)
      text += kestrovan::testing::CountingFrameLine(n) + "\r\n";
    return text;
  }

  bool readFault = false;
};

struct FaultCase {
  const char* name;
  bool beforeOpen;  // the fault is there when the log is opened
  std::function<void(FollowFaultTest&)> inject;
  // The status line holds this while the fault lasts (%1 the log, %2 the report).
  const char* during;
  // The frame counter after frames 4 and 5 came during the fault.
  const char* counter;
  bool lasts;  // the fault stays until it is healed, and the status line says so
  std::function<void(FollowFaultTest&)> heal;
  const char* after;  // the status line holds this once the fault is healed
};

TEST_F(FollowFaultTest, EachFaultIsSaidAtOnceAndTheWindowCatchesUpWhenItIsGone) {
  const std::string kNotes = "my notes, not a report\n";
  using T = FollowFaultTest;
  const FaultCase cases[] = {
      {"log made unreadable", false,
       [](T& t) {
         std::filesystem::permissions(t.log, std::filesystem::perms::none);
         t.readFault = true;
       },
       "%1: Permission denied; following tries again every second", "#1 / 3", true,
       [](T& t) {
         std::filesystem::permissions(
             t.log, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         t.readFault = false;
       },
       "%1 can be read again. Following %1: 6 frames"},
      {"log rewritten in place, same size", false, [](T& t) { t.Write(t.NewPass(3)); },
       "%1 was replaced or cut short; decoded again from the start", "#1 / 5", false, nullptr,
       "Following %1: 6 frames"},
      {"log rewritten in place, longer", false, [](T& t) { t.Write(t.NewPass(5)); },
       "%1 was replaced or cut short; decoded again from the start", "#1 / 7", false, nullptr,
       "Following %1: 8 frames"},
      {"copytruncate, the logger appends", false,
       [](T& t) {
         std::filesystem::resize_file(t.log, 0);
         t.Append(t.NewPass(4));
       },
       "%1 was replaced or cut short; decoded again from the start", "#1 / 6", false, nullptr,
       "Following %1: 7 frames"},
      {"copytruncate, the logger writes on at its offset", false,
       [](T& t) {
         const std::uint64_t offset = std::filesystem::file_size(t.log);
         std::filesystem::resize_file(t.log, 0);
         t.WriteAt(offset, t.NewPass(1));  // a hole of NULs, then the new line
       },
       "%1 was replaced or cut short; decoded again from the start", "#1 / 3", false, nullptr,
       "Following %1: 4 frames"},
      {"full disk", false,
       [](T& t) {
         t.ReplaceReport(
             [](const std::string& p) { std::filesystem::create_symlink("/dev/full", p); });
       },
       "Report not written: %2: No space left on device", "#1 / 5", true,
       [](T& t) { std::filesystem::remove(t.Report()); }, "Following %1: 6 frames"},
      {"FIFO in the report's place", false,
       [](T& t) {
         t.ReplaceReport([](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); });
       },
       "%2: not a regular file", "#1 / 5", true, [](T& t) { std::filesystem::remove(t.Report()); },
       "Following %1: 6 frames"},
      {"FIFO named like the report at open", true,
       [](T& t) { ASSERT_EQ(mkfifo(t.Report().c_str(), 0600), 0); },
       "%2: not a regular file; not replaced", "#1 / 5", true,
       [](T& t) { std::filesystem::remove(t.Report()); }, "Following %1: 6 frames"},
      {"a device named like the report at open", true,
       [](T& t) { std::filesystem::create_symlink("/dev/full", t.Report()); },
       "%2: not a regular file; not replaced", "#1 / 5", true,
       [](T& t) { std::filesystem::remove(t.Report()); }, "Following %1: 6 frames"},
      {"a file that is not a report named like it at open", true,
       [&kNotes](T& t) { kestrovan::testing::WriteFile(t.Report(), kNotes); },
       "%2 exists and is not a TLM report; not replaced", "#1 / 5", true,
       [](T& t) { std::filesystem::remove(t.Report()); }, "Following %1: 6 frames"},
      {"another file put in the report's place", false,
       [&kNotes](T& t) {
         t.ReplaceReport(
             [&kNotes](const std::string& p) { kestrovan::testing::WriteFile(p, kNotes); });
       },
       "%2 exists and is not a TLM report; not replaced", "#1 / 5", true,
       [](T& t) { std::filesystem::remove(t.Report()); }, "Following %1: 6 frames"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    readFault = false;
    std::filesystem::remove(Report());
    Write(kestrovan::testing::CountingFrameLine(1) + "\r\n" +
          kestrovan::testing::CountingFrameLine(2) + "\r\n" +
          kestrovan::testing::CountingFrameLine(3) + "\r\n");
    const QString logName = QString::fromStdString(log);
    const auto expected = [&](const char* text) {
      return QString::fromLatin1(text)
          .replace(QStringLiteral("%1"), logName)
          .replace(QStringLiteral("%2"), QString::fromStdString(Report()));
    };
    if (c.beforeOpen) c.inject(*this);
    Open(logName);
    ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
    if (!c.beforeOpen) c.inject(*this);
    Append(kestrovan::testing::CountingFrameLine(4) + "\r\n" +
           kestrovan::testing::CountingFrameLine(5) + "\r\n");
    LookUnderFault();
    EXPECT_TRUE(Text("Text4").contains(expected(c.during))) << Text("Text4").toStdString();
    EXPECT_EQ(Text("Text2"), QString::fromLatin1(c.counter));

    if (c.lasts) {
      // Frame updates keep it in view, also beside the note of a frame that
      // is not whole; the report's place is left as it is.
      Bar()->setValue(Bar()->maximum());
      std::string broken = kestrovan::testing::CountingFrameLine(6);
      broken.replace(broken.size() - 4, 2, "ZZ");
      Append(broken + "\r\n");
      LookUnderFault();
      EXPECT_TRUE(Text("Text4").contains(expected(c.during))) << Text("Text4").toStdString();
      if (c.counter != std::string("#1 / 3")) {
        Bar()->setValue(Bar()->maximum() - 1);
        Bar()->setValue(Bar()->maximum());
        EXPECT_TRUE(Text("Text4").contains(QStringLiteral("frame 6: ")))
            << Text("Text4").toStdString();
        EXPECT_TRUE(Text("Text4").contains(expected(c.during))) << Text("Text4").toStdString();
      }
      if (QString::fromLatin1(c.during).contains(QStringLiteral("not a TLM report"))) {
        EXPECT_EQ(kestrovan::testing::ReadFile(Report()), kNotes);
      }
      c.heal(*this);
      Look();
      // The newest frame, not whole, keeps its note; the fault's text is gone.
      EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("frame 6: ")))
          << Text("Text4").toStdString();
      EXPECT_FALSE(Text("Text4").contains(expected(c.during))) << Text("Text4").toStdString();
      // A whole frame shows the following's status again.
      Bar()->setValue(Bar()->maximum() - 1);
    } else {
      Append(kestrovan::testing::CountingFrameLine(6) + "\r\n");
      Look();
    }
    EXPECT_TRUE(Text("Text4").contains(expected(c.after))) << Text("Text4").toStdString();
    EXPECT_FALSE(Text("Text4").contains(QStringLiteral("not"))) << Text("Text4").toStdString();
    ExpectAgreesWithAFreshDecode();
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
