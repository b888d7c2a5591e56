// The window following a log that a writer in the test grows in pieces,
// truncates and replaces: after each step it agrees with a fresh decode.
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

std::string FrameLine(std::uint32_t n) {
  kestrovan::testing::RawFrame raw;
  raw.busTime = n * 10;
  raw.wellNumber = static_cast<std::uint8_t>(n);
  raw.a = static_cast<std::uint16_t>(n * 977);
  return "10:14:00 RX> " + kestrovan::testing::EncodeFrame(raw);
}

class FollowTest : public WindowTest {
 protected:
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
    EXPECT_EQ(kestrovan::testing::ReadFile(dir.filePath(QStringLiteral("pass.tlm")).toStdString()),
              kestrovan::testing::ReadFile(fresh));
    const int frames = std::stoi(batch.out);  // "N frames saved to ..."
    EXPECT_EQ(form.State().Telemetry.FrameCount, frames);
    EXPECT_EQ(Bar()->maximum(), std::max(frames, 0));
    EXPECT_TRUE(Text("Text2").endsWith(QStringLiteral(" / %1").arg(frames)))
        << Text("Text2").toStdString();
  }

  std::string log;
};

TEST_F(FollowTest, NewFramesArriveWhileTheUserStaysWhereHeIs) {
  Write("# pass\r\n" + FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n" + FrameLine(3) + "\r\n");
  Open(QString::fromStdString(log));
  ASSERT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));

  // A line in two pieces: nothing of it until its line end.
  const std::string line = FrameLine(4);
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
  Append(FrameLine(5) + "\r\nnoise\r\n" + FrameLine(6) + "\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#6 / 6"));
  EXPECT_EQ(Text("Text3(0)"), QStringLiteral("60 sec   [00d 00:01:00]"));
  ExpectAgreesWithAFreshDecode();
}

TEST_F(FollowTest, AFrameTakenFromHalfALineAtOpenIsRedoneWhenTheLineEnds) {
  const std::string line = FrameLine(7);
  Write(FrameLine(1) + "\r\n" + line.substr(0, 36));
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
  Write(FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n" + FrameLine(3) + "\r\n");
  Open(QString::fromStdString(log));
  Bar()->setValue(3);

  std::filesystem::resize_file(log, FrameLine(1).size() + 2);
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("was replaced or cut short")));
  ExpectAgreesWithAFreshDecode();

  const std::string next = dir.filePath(QStringLiteral("next.txt")).toStdString();
  {
    std::ofstream out(next, std::ios::binary);
    out << FrameLine(40) << "\r\n" << FrameLine(41) << "\r\n";
  }
  std::filesystem::rename(next, log);
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  ExpectAgreesWithAFreshDecode();

  std::filesystem::rename(log, log + ".away");
  Look();
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("is gone")));
  std::filesystem::rename(log + ".away", log);
  Append(FrameLine(42) + "\r\n");
  Look();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  ExpectAgreesWithAFreshDecode();
}

TEST_F(FollowTest, FollowLogOffStopsAtOnceAndReloadRunsTheLogAgain) {
  Write(FrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  auto* follow = Control<QAction>(form, "FollowLog");
  ASSERT_TRUE(follow->isChecked());  // on at start
  follow->trigger();
  Append(FrameLine(2) + "\r\n");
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

TEST_F(FollowTest, TheWatcherLooksByItselfWithinAboutASecond) {
  Write(FrameLine(1) + "\r\n");
  Open(QString::fromStdString(log));
  Append(FrameLine(2) + "\r\n");
  // On the last (only) frame, the view moves on to the new one.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#2 / 2"); }, 5000));

  // Another log opened: the first one is no longer followed.
  const QString other = Copy("ui-two-frames.txt");
  Open(other);
  Append(FrameLine(3) + "\r\n");
  QTest::qWait(1500);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
  EXPECT_EQ(form.State().Telemetry.Frames[1].BusTime, 7);
}

}  // namespace
}  // namespace kestrovan::ui::testing
