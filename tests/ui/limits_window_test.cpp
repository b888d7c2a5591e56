// The window with limits: values beyond them coloured with the verdict first
// in their tooltip, the frame's note in the status line, F8 and Shift+F8 over
// a log and an archive, a frame that turns a channel red while a log is
// followed, and the limits file chosen, refused and read again.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/command_line.h"
#include "decoder/column_names.h"
#include "support/run_program.h"
#include "ui/widgets/colours.h"
#include "ui/window/window_layout.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr int kBattery = 16;

// The sample log and its limits: frames 71, 73, 83 and 109 (card
// temperature), 84, 92 and 104 (battery) yellow, frame 88 red (battery).
const std::vector<int> kSampleViolations = {71, 73, 83, 84, 88, 92, 104, 109};

QString Example(const char* name) {
  return QStringLiteral(KESTROVAN_EXAMPLES "/") + QLatin1String(name);
}

// The sample log's lines up to its frame `last` (a frame a line that is not
// a comment or blank).
std::string SampleUpToFrame(int last) {
  std::ifstream in(Example("ground-station-log.txt").toStdString(), std::ios::binary);
  std::string line;
  std::string text;
  int frames = 0;
  while (frames < last && std::getline(in, line)) {
    text += line + "\n";
    if (line.find("kestrovan.org ") != std::string::npos) ++frames;
  }
  return text;
}

class LimitsWindowTest : public WindowTest {
 protected:
  QLineEdit* Box(int channel) { return Control<QLineEdit>(form, Indexed("Text1", channel)); }
  QColor TextColour(int channel) { return Box(channel)->palette().color(QPalette::Text); }
  // Neither red nor amber: as without limits.
  bool Plain(int channel) {
    return TextColour(channel) != VbColor(layout::kLimitRed) &&
           TextColour(channel) != VbColor(layout::kLimitAmber);
  }
  QScrollBar* Bar() { return Control<QScrollBar>(form, "HScroll1"); }
  int Shown() { return Bar()->value(); }
  // A copy of the sample's limits in the test's folder, to change at will.
  QString LimitsCopy() {
    const QString path = dir.filePath(QStringLiteral("limits.toml"));
    WriteBytes(path, ReadBytes(Example("limits.toml")));
    return path;
  }
  void UseLimits(const QString& path) { form.UseLimitsFile(QFile::encodeName(path).toStdString()); }
  // The archive of the sample log, imported by the batch decoder.
  QString SampleArchive() {
    const QString archive = dir.filePath(QStringLiteral("mission.sqlite"));
    const auto run = kestrovan::testing::RunProgram(
        KESTROVAN_DECODE_PROGRAM,
        {"--archive", archive.toStdString(), "--station", "DK0KSV", "--no-report",
         Example("ground-station-log.txt").toStdString()},
        {"LC_ALL=C"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return archive;
  }
};

// WCAG's relative luminance and contrast ratio of two colours.
double Luminance(const QColor& colour) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Both levels are readable text on every box they stand in: the white box
// and the chosen channel's light yellow (4.5:1, the usual rule for text).
TEST(LimitColours, ReadableOnEveryBox) {
  for (const std::uint32_t text : {layout::kLimitRed, layout::kLimitAmber}) {
    for (const std::uint32_t box : {layout::kWhite, layout::kSelectedYellow}) {
      EXPECT_GE(Contrast(VbColor(text), VbColor(box)), 4.5) << std::hex << text << " on " << box;
    }
  }
}

TEST_F(LimitsWindowTest, ValuesBeyondTheirLimitsAreColouredWithTheVerdictFirstInTheirTooltip) {
  Open(Copy("../../examples/ground-station-log.txt", QStringLiteral("pass.txt")));
  Bar()->setValue(88);
  const QString tooltipWithout = Box(kBattery)->toolTip();
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kBlack));

  Bar()->setValue(1);
  UseLimits(LimitsCopy());
  EXPECT_TRUE(platform.Warnings.empty());
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Limits from ")));
  struct Case {
    int frame;
    QColor colour;    // black: as without limits
    QString verdict;  // "" within limits
    QString status;   // "" the status line as without limits
  };
  const Case cases[] = {
      {88, VbColor(layout::kLimitRed),
       QStringLiteral("RED high: 8.17 V above 8.15 V (limits.toml, battery_voltage)"),
       QStringLiteral("Frame 88: 1 red (Battery Voltage 8.17 V)")},
      {84, VbColor(layout::kLimitAmber),
       QStringLiteral("YELLOW high: 8.13 V above 8.12 V (limits.toml, battery_voltage)"),
       QStringLiteral("Frame 84: 1 yellow (Battery Voltage 8.13 V)")},
      {71, VbColor(layout::kBlack), QString(),
       QStringLiteral("Frame 71: 1 yellow (Median Crd Temp")},
      {1, VbColor(layout::kBlack), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Bar()->setValue(c.frame);
    if (c.colour == VbColor(layout::kBlack)) {
      EXPECT_TRUE(Plain(kBattery));
    } else {
      EXPECT_EQ(TextColour(kBattery), c.colour);
    }
    const QString tooltip = Box(kBattery)->toolTip();
    if (c.verdict.isEmpty()) {
      EXPECT_FALSE(tooltip.startsWith(QStringLiteral("RED")) ||
                   tooltip.startsWith(QStringLiteral("YELLOW")))
          << tooltip.toStdString();
    } else {
      // The verdict comes first; where the value comes from follows it.
      EXPECT_TRUE(tooltip.startsWith(c.verdict + QLatin1Char('\n'))) << tooltip.toStdString();
      EXPECT_GT(tooltip.size(), c.verdict.size() + 10);
    }
    if (c.status.isEmpty()) {
      EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Frame 1:")))
          << Text("Text4").toStdString();
    } else {
      EXPECT_TRUE(Text("Text4").startsWith(c.status)) << Text("Text4").toStdString();
    }
  }

  // The chosen channel's box keeps its light yellow behind the red value.
  form.SelectChannel(kBattery);
  Bar()->setValue(88);
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kLimitRed));
  EXPECT_EQ(Box(kBattery)->palette().color(QPalette::Base), VbColor(layout::kSelectedYellow));

  // No Limits: the frame looks as it did before.
  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kBlack));
  EXPECT_EQ(Box(kBattery)->toolTip(), tooltipWithout);
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Frame 88"))) << Text("Text4").toStdString();
  EXPECT_FALSE(Control<QAction>(form, "MenuNextViolation")->isEnabled());
}

// F8 and Shift+F8 visit the frames with any channel beyond yellow, on the
// log and on an archive of it alike, and say when there is none further.
TEST_F(LimitsWindowTest, F8AndShiftF8StepThroughTheViolationsOfALogAndOfAnArchive) {
  EXPECT_EQ(Control<QAction>(form, "MenuNextViolation")->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_EQ(Control<QAction>(form, "MenuPreviousViolation")->shortcut(),
            QKeySequence(Qt::SHIFT | Qt::Key_F8));
  UseLimits(LimitsCopy());
  const QString sources[] = {
      Copy("../../examples/ground-station-log.txt", QStringLiteral("pass.txt")), SampleArchive()};
  for (const QString& source : sources) {
    SCOPED_TRACE(source.toStdString());
    form.OpenLog(QFile::encodeName(source).toStdString());
    ASSERT_EQ(Bar()->maximum(), 120);
    ASSERT_EQ(Shown(), 1);
    std::vector<int> forward;
    for (std::size_t i = 0; i < kSampleViolations.size(); ++i) {
      Trigger(form, "MenuNextViolation");
      forward.push_back(Shown());
    }
    EXPECT_EQ(forward, kSampleViolations);
    Trigger(form, "MenuNextViolation");
    EXPECT_EQ(Shown(), 109);
    EXPECT_TRUE(
        Text("Text4").contains(QStringLiteral("No frame after frame 109 is beyond its limits")))
        << Text("Text4").toStdString();

    Bar()->setValue(120);
    std::vector<int> backward;
    for (std::size_t i = 0; i < kSampleViolations.size(); ++i) {
      Trigger(form, "MenuPreviousViolation");
      backward.insert(backward.begin(), Shown());
    }
    EXPECT_EQ(backward, kSampleViolations);
    Trigger(form, "MenuPreviousViolation");
    EXPECT_EQ(Shown(), 71);
    // From within a run of violations to the next one, not the same frame.
    Bar()->setValue(88);
    Trigger(form, "MenuPreviousViolation");
    EXPECT_EQ(Shown(), 84);
    EXPECT_TRUE(
        Text("Text4").startsWith(QStringLiteral("Frame 84: 1 yellow (Battery Voltage 8.13 V)")))
        << Text("Text4").toStdString();
  }
}

// While the log is followed, a frame that turns a channel red stands in the
// status line until the user has seen it, and the window asks for attention.
TEST_F(LimitsWindowTest, AFrameThatTurnsAChannelRedWhileFollowingStaysUntilItIsSeen) {
  const std::string log = dir.filePath(QStringLiteral("pass.txt")).toStdString();
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(80);
  Open(QString::fromStdString(log));
  UseLimits(LimitsCopy());
  ASSERT_EQ(Bar()->maximum(), 80);
  Bar()->setValue(10);

  // Yellow frames are no alarm.
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(85);
  form.LookAtFollowedLog();
  ASSERT_EQ(Bar()->maximum(), 85);
  EXPECT_EQ(platform.Alerts, 0);
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("red"))) << Text("Text4").toStdString();

  std::ofstream(log, std::ios::binary) << SampleUpToFrame(90);
  form.LookAtFollowedLog();
  ASSERT_EQ(Bar()->maximum(), 90);
  EXPECT_EQ(Shown(), 10);
  EXPECT_EQ(platform.Alerts, 1);
  // The alarm names its own frame's receive time, not the shown frame's.
  const QString alarm =
      QStringLiteral("Frame 88: 1 red (Battery Voltage 8.17 V), received 2009-05-30 13:51:10 UTC");
  EXPECT_TRUE(Text("Text4").startsWith(alarm)) << Text("Text4").toStdString();

  // Other frames and more frames: the alarm stays, and is not raised twice.
  Bar()->setValue(50);
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(95);
  form.LookAtFollowedLog();
  EXPECT_TRUE(Text("Text4").startsWith(alarm)) << Text("Text4").toStdString();
  EXPECT_EQ(platform.Alerts, 1);

  // Seen: gone, also when the user goes on elsewhere.
  Bar()->setValue(88);
  Bar()->setValue(50);
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Frame 88"))) << Text("Text4").toStdString();
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(100);
  form.LookAtFollowedLog();
  EXPECT_FALSE(Text("Text4").contains(QStringLiteral("Frame 88"))) << Text("Text4").toStdString();
  EXPECT_EQ(platform.Alerts, 1);
}

// An episode is one thing in both programs: with persistence 3 the window
// colours every frame --violations writes for it, F8 goes to its first
// frame, and a value beyond a limit in a run too short says how far it got.
TEST_F(LimitsWindowTest, AnEpisodeIsTheSameFramesInTheWindowAsInTheViolations) {
  const QString log = Copy("../../examples/ground-station-log.txt", QStringLiteral("pass.txt"));
  const QString limits = dir.filePath(QStringLiteral("p3.toml"));
  WriteBytes(limits, "[battery_voltage]\nyellow_high = 8.0\npersistence = 3\n");
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM,
      {"--limits", limits.toStdString(), "--violations", "-", "--no-report", log.toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_NE(run.out.find("\nbattery_voltage,yellow,high,84,92,3,"), std::string::npos) << run.out;

  Open(log);
  UseLimits(limits);
  for (const int frame : {84, 88, 92}) {
    SCOPED_TRACE(frame);
    Bar()->setValue(frame);
    EXPECT_EQ(TextColour(kBattery), VbColor(layout::kLimitAmber));
    EXPECT_TRUE(Box(kBattery)->font().bold());
    EXPECT_TRUE(Box(kBattery)->toolTip().startsWith(QStringLiteral("YELLOW high: ")));
  }
  // Frames 8 and 12 are a run of two: beyond, but not an episode.
  const std::pair<int, QString> pending[] = {
      {8, QStringLiteral("beyond yellow high, 1 of 3 frames for persistence\n")},
      {12, QStringLiteral("beyond yellow high, 2 of 3 frames for persistence\n")}};
  for (const auto& [frame, note] : pending) {
    SCOPED_TRACE(frame);
    Bar()->setValue(frame);
    EXPECT_TRUE(Plain(kBattery));
    EXPECT_FALSE(Box(kBattery)->font().bold());
    EXPECT_TRUE(Box(kBattery)->toolTip().startsWith(note))
        << Box(kBattery)->toolTip().toStdString();
  }
  Bar()->setValue(1);
  Trigger(form, "MenuNextViolation");
  EXPECT_EQ(Shown(), 84);
  Trigger(form, "MenuNextViolation");
  EXPECT_EQ(Shown(), 88);
}

// The sample log with the sample limits: every value box of every frame is
// coloured exactly where --violations puts an episode of its channel.
TEST_F(LimitsWindowTest, TheSampleAgreesWithTheViolationsFrameForFrame) {
  const QString log = Copy("../../examples/ground-station-log.txt", QStringLiteral("pass.txt"));
  const auto run =
      kestrovan::testing::RunProgram(KESTROVAN_DECODE_PROGRAM,
                                     {"--limits", Example("limits.toml").toStdString(),
                                      "--violations", "-", "--no-report", log.toStdString()},
                                     {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Per channel, the frames its episodes span.
  std::map<std::pair<int, int>, bool> beyond;
  std::istringstream rows(run.out);
  std::string row;
  std::getline(rows, row);
  const auto& names = kestrovan::ChannelColumnNames();
  while (std::getline(rows, row)) {
    std::vector<std::string> cells;
    std::istringstream split(row);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 5u) << row;
    const int channel =
        static_cast<int>(std::find(names.begin(), names.end(), cells[0]) - names.begin());
    for (int n = std::stoi(cells[3]); n <= std::stoi(cells[4]); ++n) beyond[{n, channel}] = true;
  }
  ASSERT_FALSE(beyond.empty());
  Open(log);
  UseLimits(Example("limits.toml"));
  for (int n = 1; n <= Bar()->maximum(); ++n) {
    Bar()->setValue(n);
    for (int channel = 0; channel < kestrovan::kChannelCount; ++channel) {
      // A frame of another mux slot inside an episode does not carry it.
      const bool carried = TextColour(channel) != VbColor(layout::kNotCarriedGrey);
      EXPECT_EQ(!Plain(channel), carried && beyond.contains({n, channel}))
          << "frame " << n << ", channel " << channel;
    }
  }
}

// A frame that is not whole reads its missing digits as zeros: it is not
// judged, says so in the tooltip of every value the limits name, and shows
// no limit colour.
TEST_F(LimitsWindowTest, AFrameThatIsNotWholeIsNotJudged) {
  Open(Copy("ui-not-whole.txt", QStringLiteral("noisy.txt")));
  const QString limits = dir.filePath(QStringLiteral("strict.toml"));
  // Every frame of the log would be red by its zeros.
  WriteBytes(limits, "[battery_voltage]\nred = [6, 8.6]\n[bus_pow_port_stat]\nexpected = [31]\n");
  UseLimits(limits);
  constexpr int kPortStat = 8;
  for (const int frame : {2, 3}) {
    SCOPED_TRACE(frame);
    Bar()->setValue(frame);
    for (const int channel : {kBattery, kPortStat}) {
      EXPECT_TRUE(Plain(channel));
      EXPECT_TRUE(
          Box(channel)->toolTip().startsWith(QStringLiteral("not judged: the frame is not whole")))
          << Box(channel)->toolTip().toStdString();
    }
    EXPECT_FALSE(Text("Text4").contains(QStringLiteral(" red"))) << Text("Text4").toStdString();
  }
  // A whole frame of zeros is red as it should be.
  Bar()->setValue(1);
  EXPECT_EQ(TextColour(kPortStat), VbColor(layout::kLimitRed));
  // F8 steps over the frames not judged: none after frame 1 is beyond (frame
  // 4 carries neither channel).
  Trigger(form, "MenuNextViolation");
  EXPECT_EQ(Shown(), 1);
}

// Several frames that turned a channel red in one look: the alarm is about
// the newest, the one a user coming back should see first.
TEST_F(LimitsWindowTest, OfSeveralFramesTurnedRedInOneLookTheAlarmNamesTheNewest) {
  const std::string log = dir.filePath(QStringLiteral("pass.txt")).toStdString();
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(80);
  Open(QString::fromStdString(log));
  // The battery above 8.12 V is red: two red runs in the sample, one from
  // frame 84 (to 92), one at frame 104.
  const QString limits = dir.filePath(QStringLiteral("red.toml"));
  WriteBytes(limits, "[battery_voltage]\nred = [6.0, 8.12]\nyellow = [6.6, 8.10]\n");
  UseLimits(limits);
  Bar()->setValue(10);
  std::ofstream(log, std::ios::binary) << SampleUpToFrame(105);
  form.LookAtFollowedLog();
  ASSERT_EQ(Bar()->maximum(), 105);
  EXPECT_EQ(platform.Alerts, 1);
  EXPECT_TRUE(Text("Text4").startsWith(QStringLiteral("Frame 104: 1 red (Battery Voltage")))
      << Text("Text4").toStdString();
}

// A limits file that is wrong is refused with its line and column, whether
// chosen or changed on disk, and the limits before stay; a good change is
// read again by itself.
TEST_F(LimitsWindowTest, TheLimitsFileIsReadAgainWhenItChangesAndAWrongOneChangesNothing) {
  Open(Copy("../../examples/ground-station-log.txt", QStringLiteral("pass.txt")));
  const QString limits = LimitsCopy();

  // Chosen wrong with none in force: nothing in force.
  const QString wrong = dir.filePath(QStringLiteral("wrong.toml"));
  WriteBytes(wrong, "[battery_voltage]\nred = [8.6, 6.0]\n");
  platform.NextFile = wrong;
  Trigger(form, "MenuLimits");
  ASSERT_EQ(platform.Warnings.size(), 1U);
  EXPECT_TRUE(platform.Warnings[0].startsWith(wrong + QStringLiteral(":2:")))
      << platform.Warnings[0].toStdString();
  EXPECT_TRUE(platform.Warnings[0].endsWith(QStringLiteral("No limits are in force.")));
  EXPECT_FALSE(Control<QAction>(form, "MenuNoLimits")->isEnabled());

  platform.NextFile = limits;
  Trigger(form, "MenuLimits");
  EXPECT_EQ(platform.Warnings.size(), 1U);
  EXPECT_TRUE(Control<QAction>(form, "MenuNoLimits")->isEnabled());
  Bar()->setValue(84);
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kLimitAmber));

  // Chosen wrong with limits in force: they stay.
  Trigger(form, "MenuLimits");
  EXPECT_EQ(platform.OpenDialogLogs.back(), limits);  // the dialog starts at the file in force
  platform.NextFile = wrong;
  Trigger(form, "MenuLimits");
  ASSERT_EQ(platform.Warnings.size(), 2U);
  EXPECT_TRUE(
      platform.Warnings[1].endsWith(QStringLiteral("The limits in force stay as they were.")));
  Bar()->setValue(88);
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kLimitRed));

  // Changed on disk: every battery value of the sample is above 7 V.
  WriteBytes(limits, "[16]\nred_high = 7.0\n");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Bar()->setValue(1);
        Bar()->setValue(84);
        return TextColour(kBattery) == VbColor(layout::kLimitRed);
      },
      5000));
  EXPECT_TRUE(Box(kBattery)->toolTip().startsWith(QStringLiteral("RED high: ")));

  // Broken on disk: a warning with the place, and the last limits stay.
  WriteBytes(limits, "[16]\nred_high = \"high\"\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform.Warnings.size() == 3; }, 5000));
  EXPECT_TRUE(platform.Warnings[2].startsWith(limits + QStringLiteral(":2:")))
      << platform.Warnings[2].toStdString();
  Bar()->setValue(1);
  Bar()->setValue(84);
  EXPECT_EQ(TextColour(kBattery), VbColor(layout::kLimitRed));

  // Replaced by renaming, as editors save: read again.
  const QString saved = dir.filePath(QStringLiteral("limits.toml.new"));
  WriteBytes(saved, "[16]\nred_high = 9.0\n");
  ASSERT_TRUE(QFile::remove(limits));
  ASSERT_TRUE(QFile::rename(saved, limits));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Bar()->setValue(1);
        Bar()->setValue(84);
        return Plain(kBattery);
      },
      5000));
}

TEST(CommandLine, LimitsComeFromTheOptionOrElseTheUsersOwnFile) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const std::string config = home.filePath(QStringLiteral("config")).toStdString();
  const std::string dotConfig = home.filePath(QStringLiteral(".config")).toStdString();
  for (const std::string& folder : {config, dotConfig}) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/kestrovan")));
    std::ofstream(folder + "/kestrovan/limits.toml") << "[16]\nred_high = 9\n";
  }
  const std::string homePath = home.path().toStdString();
  const std::string empty = QDir(home.filePath(QStringLiteral("none"))).path().toStdString();
  struct Case {
    std::vector<std::string> args;
    const char* xdg;
    const char* home;
    std::string limits;  // "" none
  };
  const Case cases[] = {
      {{"--limits", "site.toml", "pass.txt"}, config.c_str(), homePath.c_str(), "site.toml"},
      {{"--limits=site.toml"}, nullptr, nullptr, "site.toml"},
      {{"pass.txt"}, config.c_str(), homePath.c_str(), config + "/kestrovan/limits.toml"},
      {{}, "", homePath.c_str(), dotConfig + "/kestrovan/limits.toml"},
      {{}, nullptr, homePath.c_str(), dotConfig + "/kestrovan/limits.toml"},
      // No file there: no limits.
      {{}, empty.c_str(), homePath.c_str(), ""},
      {{}, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    const kestrovan::app::CommandLine command = kestrovan::app::ParseCommandLine(c.args);
    ASSERT_EQ(command.Action, kestrovan::app::StartAction::OpenWindow) << command.Error;
    EXPECT_EQ(kestrovan::app::LimitsAtStart(command, c.xdg, c.home), c.limits);
  }
  struct Mistake {
    std::vector<std::string> args;
    std::string error;
  };
  const Mistake mistakes[] = {
      {{"--limits"}, "--limits needs a file"},
      {{"--limits="}, "the limits file's name is empty"},
      {{"--limits", ""}, "the limits file's name is empty"},
  };
  for (const Mistake& m : mistakes) {
    const kestrovan::app::CommandLine command = kestrovan::app::ParseCommandLine(m.args);
    EXPECT_EQ(command.Action, kestrovan::app::StartAction::UsageError);
    EXPECT_EQ(command.Error, m.error);
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
