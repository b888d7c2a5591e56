// The window against logs that are not what they should be: it must stay
// usable, say what went wrong and with which file, and never touch the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>

#include "ui/window/frame_notes.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

class BadLogTest : public WindowTest {};

const QByteArray kFrame = "kestrovan.org 3C00000000000003006400000000000000000501000001FF00";

// kFrame with the characters at the given 1-based positions made non-hex.
std::string WithNonHex(std::initializer_list<int> positions, int length = kFrame.size()) {
  std::string text = kFrame.left(length).toStdString();
  for (const int p : positions) text[static_cast<std::size_t>(p - 1)] = p % 2 == 0 ? 'x' : '?';
  return text;
}

TEST(FrameIntegrityNote, NamesWhatIsWrongAndWhere) {
  struct Case {
    std::string text;
    const char* note;
  };
  const Case cases[] = {
      {WithNonHex({}), ""},
      {WithNonHex({}, 14 + 38), "frame 12: 38 of 50 hex digits"},
      {WithNonHex({}, 14), "frame 12: 0 of 50 hex digits"},
      {WithNonHex({40}), "frame 12: a non-hex character at position 40"},
      // Each position is named; neighbours make a range.
      {WithNonHex({17, 32}), "frame 12: non-hex characters at positions 17, 32"},
      {WithNonHex({33, 34}), "frame 12: non-hex characters at positions 33\u201334"},
      {WithNonHex({17, 20, 21, 22, 32, 64}),
       "frame 12: non-hex characters at positions 17, 20\u201322, 32, 64"},
      {WithNonHex({15, 30}, 14 + 20),
       "frame 12: 20 of 50 hex digits, non-hex characters at positions 15, 30"},
      // Past the 50 digits nothing counts.
      {WithNonHex({}) + "zz", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameIntegrityNote(12, c.text), QString::fromUtf8(c.note));
  }
}

TEST_F(BadLogTest, SpecialFilesAreRefusedAtOnceWithTheirReason) {
  const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {QStringLiteral("/dev/zero"), fifo}) {
    SCOPED_TRACE(path.toStdString());
    platform.Warnings.clear();
    Open(path);  // reading either would never end
    ASSERT_EQ(platform.Warnings.size(), 1u);
    EXPECT_TRUE(platform.Warnings[0].contains(path + QStringLiteral(": not a regular file")));
    EXPECT_EQ(form.Log().Telemetry().FrameCount, 0);
  }
}

TEST_F(BadLogTest, BinaryJunkDecodesToNothingAndLeavesAUsableWindow) {
  QByteArray junk(256 * 1024, '\0');
  QRandomGenerator random(5);
  for (char& byte : junk)
    byte = static_cast<char>(random.bounded(4) == 0 ? 0 : random.bounded(256));
  const QString log = dir.filePath(QStringLiteral("junk.bin"));
  WriteBytes(log, junk);
  Open(log);
  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 0);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#0 / 0"));
  EXPECT_EQ(ReadBytes(log), junk);
  // The window still opens a good log afterwards.
  WriteBytes(log, junk + "\n" + kFrame + "\r");
  Open(log);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));
  EXPECT_EQ(Text("Text3(1)"), QString::fromLatin1(kFrame));
}

TEST_F(BadLogTest, OverlongFrameLinesAreCutAndTheStatusLineSaysSo) {
  const QString log = dir.filePath(QStringLiteral("long.txt"));
  WriteBytes(log, kFrame + QByteArray(100 * 1024, 'F') + "\r\n" + kFrame + "\r\n");
  Open(log);
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 2);
  EXPECT_EQ(form.Log().Telemetry().Frames[1].FrameText.size(), kestrovan::kMaxFrameTextLength);
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("2 frames saved to ")));
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("1 frame lines cut at 65536 characters")));
}

TEST_F(BadLogTest, AReportOnAFullDiskIsNamedWithItsReason) {
  const QString log = dir.filePath(QStringLiteral("pass.txt"));
  WriteBytes(log, kFrame + "\r\n" + kFrame + "\r\n");
  const QString tlm = dir.filePath(QStringLiteral("pass.tlm"));
  // The disk fills up once the header is written: a device in the report's
  // place before the run would not be written to at all.
  platform.OnPointerChange = [&](bool on) {
    if (on) {
      ASSERT_TRUE(QFile::remove(tlm) && QFile::link(QStringLiteral("/dev/full"), tlm));
    }
  };
  Open(log);
  EXPECT_EQ(Text("Text4"), QStringLiteral("Report not written: ") + tlm +
                               QStringLiteral(": No space left on device"));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 2"));
}

TEST_F(BadLogTest, AReportThatFailsAfterItsHeaderIsNamedAndTheRunGoesOn) {
  const QString log = dir.filePath(QStringLiteral("pass.txt"));
  WriteBytes(log, kFrame + "\r\n" + kFrame + "\r\n" + kFrame + "\r\n");
  const QString tlm = dir.filePath(QStringLiteral("pass.tlm"));
  // The wait pointer comes on once the header is written: then the disk
  // fills up.
  QByteArray headerWritten;
  platform.OnPointerChange = [&](bool on) {
    if (!on) return;
    headerWritten = ReadBytes(tlm);
    QFile::remove(tlm);
    QFile::link(QStringLiteral("/dev/full"), tlm);
  };
  Open(log);
  EXPECT_TRUE(headerWritten.startsWith("Kestrovan-1 Telemetry Decoder"));
  EXPECT_EQ(Text("Text4"), QStringLiteral("Report not written: ") + tlm +
                               QStringLiteral(": No space left on device"));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 3);
  EXPECT_TRUE(platform.Warnings.empty());
}

TEST_F(BadLogTest, ALogThatFailsOnReadIsNamedInAWarning) {
  // /proc/self/mem passes for a regular file, but reading it from offset 0
  // fails with EIO, as a bad disk sector does.
  const QString log = dir.filePath(QStringLiteral("pass.txt"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), log));
  Open(log);
  ASSERT_EQ(platform.Warnings.size(), 1u);
  EXPECT_TRUE(
      platform.Warnings[0].startsWith(QStringLiteral("The log could not be read to its end")));
  EXPECT_TRUE(platform.Warnings[0].endsWith(log + QStringLiteral(": Input/output error")))
      << platform.Warnings[0].toStdString();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#0 / 0"));
  EXPECT_EQ(platform.PointerChanges, (std::vector<bool>{true, false}));
}

TEST_F(BadLogTest, LinksNeverLetTheReportOverwriteTheLog) {
  const QByteArray content = kFrame + "\r\n";
  // The log reached through a link, and a report name that is the log's
  // other (hard) name.
  const QString real = dir.filePath(QStringLiteral("real.txt"));
  WriteBytes(real, content);
  const QString viaLink = dir.filePath(QStringLiteral("via-link.txt"));
  ASSERT_TRUE(QFile::link(real, viaLink));
  Open(viaLink);
  EXPECT_EQ(ReadBytes(real), content);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("via-link.tlm"))));

  const QString log = dir.filePath(QStringLiteral("pass.txt"));
  WriteBytes(log, content);
  ASSERT_EQ(link(QFile::encodeName(log).constData(),
                 QFile::encodeName(dir.filePath(QStringLiteral("pass.tlm"))).constData()),
            0);
  Open(log);
  EXPECT_EQ(ReadBytes(log), content);
  EXPECT_TRUE(Text("Text4").contains(QStringLiteral("is the log itself")));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 1"));
}

TEST_F(BadLogTest, PathsWithBlanksNonAsciiLettersAndSeveralDots) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pass logs.v2")));
  const QString log = dir.filePath(QStringLiteral("pass logs.v2/Überflug Köln.2009.05.txt"));
  WriteBytes(log, kFrame + "\r\n");
  Open(log);
  const QString tlm = dir.filePath(QStringLiteral("pass logs.v2/Überflug Köln.tlm"));
  EXPECT_EQ(Text("Text4"), QStringLiteral("1 frames saved to ") + tlm);
  EXPECT_TRUE(QFile::exists(tlm));
}

}  // namespace
}  // namespace kestrovan::ui::testing
