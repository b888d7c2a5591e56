// The window program's start: its command line, a log named on it, and
// file names that are not UTF-8.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/command_line.h"
#include "app/open_at_start.h"
#include "support/run_program.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

using kestrovan::app::StartAction;

TEST(CommandLine, ParsesItsOptionsAndOneLogKeptAsBytes) {
  struct Case {
    std::vector<std::string> args;
    StartAction action;
    std::string log;    // for OpenWindow
    std::string error;  // for UsageError
  };
  const Case cases[] = {
      {{}, StartAction::OpenWindow, "", ""},
      {{"pass.txt"}, StartAction::OpenWindow, "pass.txt", ""},
      {{"/tmp/caf\xe9.txt"}, StartAction::OpenWindow, "/tmp/caf\xe9.txt", ""},
      {{"-"}, StartAction::OpenWindow, "-", ""},
      {{"--", "-odd.txt"}, StartAction::OpenWindow, "-odd.txt", ""},
      {{"--", "--help"}, StartAction::OpenWindow, "--help", ""},
      {{"--help"}, StartAction::Help, "", ""},
      {{"-h"}, StartAction::Help, "", ""},
      {{"pass.txt", "--help"}, StartAction::Help, "", ""},
      {{"--version"}, StartAction::Version, "", ""},
      {{"--bogus"}, StartAction::UsageError, "", "unknown option --bogus"},
      {{"-platform", "offscreen"}, StartAction::UsageError, "", "unknown option -platform"},
      {{"a.txt", "b.txt"}, StartAction::UsageError, "", "only one log can be opened at a time"},
      {{""}, StartAction::UsageError, "", "the log's name is empty"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const kestrovan::app::CommandLine command = kestrovan::app::ParseCommandLine(c.args);
    EXPECT_EQ(command.Action, c.action);
    EXPECT_EQ(command.LogPath, c.log);
    EXPECT_EQ(command.Error, c.error);
  }
}

// With no display to connect to, a program that opened a window would
// abort; these answers must come without one.
TEST(CommandLine, TheProgramAnswersHelpVersionAndMistakesWithoutAWindow) {
  const std::vector<std::string> noDisplay = {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4242",
                                              "WAYLAND_DISPLAY="};
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;
  };
  const std::string usage = kestrovan::app::UsageText();
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "kestrovan-telemetry 0.13 BETA\n", ""},
      {{"--bogus"}, 2, "", "kestrovan-telemetry: unknown option --bogus\n\n" + usage},
      {{"a.txt", "b.txt"},
       2,
       "",
       "kestrovan-telemetry: only one log can be opened at a time\n\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const kestrovan::testing::ProgramResult result =
        kestrovan::testing::RunProgram(KESTROVAN_TELEMETRY_PROGRAM, c.args, noDisplay);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_NE(usage.find("Usage: kestrovan-telemetry [LOG]"), std::string::npos);
}

using OpenAtStartTest = WindowTest;

// The log waits until the window is on the screen and painted, so that the
// user sees the window while a long log is decoded.
TEST_F(OpenAtStartTest, TheLogIsOpenedOnceTheWindowIsPainted) {
  const QString log = Copy("ui-three-frames.txt");
  int groupPaints = 0;
  struct PaintCounter : QObject {
    int& count;
    explicit PaintCounter(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  } counter(groupPaints);
  Control<QWidget>(form, "Frame5")->installEventFilter(&counter);
  int paintsBeforeRun = -1;
  bool exposedAtRun = false;
  platform.OnPointerChange = [&](bool on) {
    if (!on) return;
    paintsBeforeRun = groupPaints;
    exposedAtRun = form.windowHandle() != nullptr && form.windowHandle()->isExposed();
  };

  kestrovan::app::OpenLogOncePainted(form, QFile::encodeName(log).toStdString());
  QCoreApplication::processEvents();
  EXPECT_TRUE(platform.PointerChanges.empty()) << "opened before the window was shown";

  form.show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return platform.PointerChanges.size() == 2; }, 10000));
  EXPECT_TRUE(exposedAtRun);
  EXPECT_GT(paintsBeforeRun, 0);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 3"));
  // Once only.
  QTest::qWait(50);
  EXPECT_EQ(platform.PointerChanges.size(), 2u);
}

// The frames of ui-three-frames.txt, for logs written under other names.
QByteArray ThreeFrames() {
  return ReadBytes(Fixture("ui-three-frames.txt"));
}

void WriteFileNamedInBytes(const std::string& path, const QByteArray& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.constData(), bytes.size());
}

TEST_F(OpenAtStartTest, ALogWhoseNameIsNotUtf8IsOpenedByItsBytes) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString();
  const std::string log = folder + "/caf\xe9.txt";  // Latin-1, not UTF-8
  WriteFileNamedInBytes(log, ThreeFrames());
  QString pathDuringRun;
  platform.OnPointerChange = [&](bool on) {
    if (on) pathDuringRun = Text("Text3(1)");
  };
  form.OpenLog(log);

  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_EQ(form.Log().Path().Bytes(), log);
  EXPECT_EQ(form.Log().Telemetry().FrameCount, 3);
  // The report lies next to the log, named by the same bytes.
  const std::string tlm = folder + "/caf\xe9.tlm";
  EXPECT_EQ(access(tlm.c_str(), F_OK), 0);
  EXPECT_TRUE(kestrovan::testing::ReadFile(tlm).starts_with("Kestrovan-1 Telemetry Decoder"));
  // Shown as well as a name can be that is not text.
  EXPECT_EQ(pathDuringRun, QFile::decodeName(QByteArray::fromStdString(log)));
  EXPECT_EQ(Text("Text4"), QStringLiteral("3 frames saved to ") +
                               QFile::decodeName(QByteArray::fromStdString(tlm)));
}

// The program itself, started as a user would: the log named on its
// command line in bytes that are not UTF-8 is decoded and its report
// written. The window stays open, so the test ends the program.
TEST_F(OpenAtStartTest, TheProgramOpensALogNamedInBytesThatAreNotUtf8) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString();
  const std::string log = folder + "/caf\xe9.txt";
  const std::string tlm = folder + "/caf\xe9.tlm";
  WriteFileNamedInBytes(log, ThreeFrames());
  const std::string errors = folder + "/errors.txt";

  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (freopen("/dev/null", "r", stdin) == nullptr) _exit(126);
    if (freopen(errors.c_str(), "w", stderr) == nullptr) _exit(126);
    execl(KESTROVAN_TELEMETRY_PROGRAM, KESTROVAN_TELEMETRY_PROGRAM, log.c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  bool written = false;
  bool exited = false;
  QElapsedTimer clock;
  clock.start();
  while (!written && !exited && clock.elapsed() < 30000) {
    const std::string report = kestrovan::testing::ReadFile(tlm);
    written = QByteArray::fromStdString(report).count("BusTime           : ") == 3;
    exited = waitpid(pid, nullptr, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!exited) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(written) << kestrovan::testing::ReadFile(errors);
  EXPECT_FALSE(exited) << kestrovan::testing::ReadFile(errors);
}

}  // namespace
}  // namespace kestrovan::ui::testing
