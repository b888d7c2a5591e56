// The window on an archive on a PostgreSQL server: opened by its URL (the
// command line, File > Open Archive > Server...), browsed as a file's, its
// exports the batch decoder's bytes, and another station's import seen
// while it is open. Skipped, saying so, without a server (scripts/test
// runs the suite in a throwaway cluster).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "server/server_database.h"
#include "support/frame_encoder.h"
#include "support/run_program.h"
#include "ui/window/form1.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// Frame i: BusTime 1000 + i; received 10:00:00 + 5 i s on 2026-12-01.
std::string StampedLog(int first, int last) {
  std::string log = "# pass, AOS 2026-12-01\n";
  for (int i = first; i <= last; ++i) {
    const int t = 36000 + 5 * i;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", t / 3600, t / 60 % 60, t % 60);
    log += stamp +
           kestrovan::testing::SeededFrame(static_cast<unsigned>(i) + 1,
                                           static_cast<std::uint32_t>(1000 + i)) +
           "\n";
  }
  return log;
}

class ServerArchiveWindowTest : public kestrovan::testing::ServerTest {
 protected:
  void SetUp() override {
    kestrovan::testing::ServerTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dir.isValid());
    QLocale::setDefault(QLocale::c());
    ImportPass(0, 299, "dk0ksv.txt", "DK0KSV");
    ImportPass(250, 399, "g4xyz.txt", "G4XYZ");
  }
  void TearDown() override {
    QLocale::setDefault(savedLocale);
    kestrovan::testing::ServerTest::TearDown();
  }

  // The batch decoder imports a station's pass into the server.
  void ImportPass(int first, int last, const char* name, const char* station) {
    const QString log = dir.filePath(QLatin1String(name));
    WriteBytes(log, QByteArray::fromStdString(StampedLog(first, last)));
    const auto run = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM,
        {"--archive", Url(), "--station", station, "--no-report", log.toStdString()}, {"LC_ALL=C"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  QString Text(const QString& name) const { return BoxText(form, name); }
  QString ShownUrl() const { return QString::fromStdString(Url()); }

  QLocale savedLocale;
  ScopedLocale cLocale{"C"};
  QTemporaryDir dir;
  FakePlatform platform;
  Form1 form{platform};
};

TEST_F(ServerArchiveWindowTest, OpensByItsUrlAndSeesAnotherStationsImport) {
  // Given on the command line, as a file is.
  form.OpenLog(Url());
  ASSERT_TRUE(platform.Warnings.empty()) << platform.Warnings.front().toStdString();
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 400"));
  EXPECT_EQ(Text("Text4"),
            QStringLiteral("Received 2026-12-01 10:00:00 UTC by DK0KSV. ") +
                QString::fromStdString(DatabaseName()) +
                QStringLiteral(": 400 frames from 2 logs, first received 2026-12-01 10:00 UTC, "
                               "last received 2026-12-01 10:33 UTC"));
  auto* bar = Control<QScrollBar>(form, "HScroll1");
  bar->setValue(280);
  EXPECT_EQ(Control<QLineEdit>(form, "Text3(1)")->toolTip(),
            QStringLiteral("Received 2026-12-01 10:23:15 UTC by DK0KSV, G4XYZ"));

  // Another station's commit: seen within a second or two, the view kept.
  ImportPass(400, 409, "pa3abc.txt", "PA3ABC");
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#280 / 410"); }, 5000))
      << Text("Text2").toStdString();
  // Frames received before all the others move the shown one's number.
  ImportPass(-20, -11, "early.txt", "OE3XYZ");
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Text("Text2") == QStringLiteral("#290 / 420"); }, 5000))
      << Text("Text2").toStdString();

  // Export Frames as CSV: the batch decoder's bytes for the same URL.
  platform.NextSaveFile = dir.filePath(QStringLiteral("frames.csv"));
  Trigger(form, "MenuExportFrames");
  const QString batch = dir.filePath(QStringLiteral("batch.csv"));
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM, {"--no-report", "--csv", batch.toStdString(), Url()}, {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(platform.NextSaveFile).count('\n'), 421);
  EXPECT_EQ(ReadBytes(platform.NextSaveFile), ReadBytes(batch));
}

TEST_F(ServerArchiveWindowTest, OpenArchiveTakesAUrlAndSaysWhyOneCannotBeOpened) {
  const QString missing = ShownUrl() + QStringLiteral("_missing");
  platform.ArchiveChoices = {QStringLiteral("postgresql://someone:s3cret@localhost/x"), missing,
                             ShownUrl()};
  Trigger(form, "MenuOpenArchive");
  // Each refusal names the server (never its password) and the reason; the
  // dialog comes back with the URL typed last, for its Server... button.
  ASSERT_EQ(platform.Warnings.size(), 2u);
  EXPECT_TRUE(platform.Warnings[0].contains(
      QStringLiteral("postgresql://someone@localhost/x: an archive URL must not hold a password")))
      << platform.Warnings[0].toStdString();
  EXPECT_FALSE(platform.Warnings[0].contains(QStringLiteral("s3cret")));
  EXPECT_TRUE(platform.Warnings[1].contains(missing + QStringLiteral(": ")))
      << platform.Warnings[1].toStdString();
  EXPECT_EQ(platform.ArchiveFolders,
            (std::vector<QString>{QString(), QStringLiteral("postgresql://someone@localhost/x"),
                                  missing}));
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 400"));

  // Shown a server's archive, the dialog starts with its URL.
  platform.ArchiveFolders.clear();
  Trigger(form, "MenuOpenArchive");
  EXPECT_EQ(platform.ArchiveFolders, (std::vector<QString>{ShownUrl()}));
}

}  // namespace
}  // namespace kestrovan::ui::testing
