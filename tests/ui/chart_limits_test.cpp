// The chart draws each plotted channel's limits as thin dashed lines, amber
// for yellow and red for red, at the limit's value, and the points of the
// frames beyond them in that colour; the legend counts those frames. A
// channel without limits, and a window without any, keep their pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsView>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <map>
#include <set>

#include "chart_probe.h"
#include "limits/limits_file.h"
#include "shown_window.h"
#include "support/run_program.h"
#include "ui/chart/chart_limit_marks.h"
#include "ui/document/archive_document.h"
#include "ui/document/log_document.h"
#include "ui/widgets/colours.h"

namespace kestrovan::ui::testing {
namespace {

using kestrovan::ChannelLimits;
using kestrovan::kNoBound;
using kestrovan::Level;

constexpr int kBattery = 16;
constexpr int kPortStatus = 8;
constexpr int kBusVoltage = 19;
constexpr int kMedianTemp = 25;
constexpr int kCardTemperature = 25;

QString Example(const char* name) {
  return QStringLiteral(KESTROVAN_EXAMPLES "/") + QLatin1String(name);
}

// Whether two colours look the same (antialiasing aside).
bool Looks(QRgb pixel, const QColor& colour) {
  return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
             std::abs(qBlue(pixel) - colour.blue()) <=
         60;
}

TEST(BeyondCountsText, NamesEachLevelWithFramesAndNothingWithin) {
  const std::vector<std::pair<BeyondCounts, QString>> cases = {
      {{0, 0}, QString()},
      {{3, 5}, QStringLiteral("(3 red, 5 yellow)")},
      {{1, 0}, QStringLiteral("(1 red)")},
      {{0, 12}, QStringLiteral("(12 yellow)")},
  };
  for (const auto& [counts, text] : cases)
    EXPECT_EQ(BeyondCountsText(counts), text) << counts.Red << " " << counts.Yellow;
}

// The points follow the frames' levels (a value beyond its limits whose run
// does not count yet is no point), each at its level by its own value.
TEST(BeyondPoints, FollowTheFramesLevelsAndFindThoseInAView) {
  const ChannelLimits battery{true, {6.0, 8.6}, {6.6, 8.3}, {}, 2};
  const std::uint32_t bit = 1U << kBattery;
  const std::uint32_t other = 1U << kBusVoltage;
  struct Frame {
    double busTime;
    double value;
    std::uint32_t beyond;
  };
  // BusTime starts again after frame 4: along it, frames 5.. lie before 1..4.
  const std::vector<Frame> frames = {
      {100, 7.0, bit},         // within, whatever the bit says: no point
      {110, 8.4, 0},           // beyond yellow, its run not counted yet
      {120, 8.7, bit},         // red high
      {130, kNoValue, other},  // not carried; another channel beyond
      {10, 8.5, bit},          // yellow high
      {20, 5.0, bit},          // red low
      {30, 8.7, other},        // red, but the frames' levels say not this channel
      {40, 6.5, bit | other},  // yellow low
  };
  ChartFrames chartFrames;
  std::vector<double> values;
  std::vector<std::uint32_t> beyond;
  for (const Frame& f : frames) {
    chartFrames.BusTimes.push_back(f.busTime);
    values.push_back(f.value);
    beyond.push_back(f.beyond);
  }
  LimitSet limits;
  limits.Channels[kBattery] = battery;
  FrameLevels levels;
  levels.Beyond = beyond;
  levels.Worst.resize(beyond.size());
  for (const ChartAxis axis : {ChartAxis::Frames, ChartAxis::BusTime}) {
    SCOPED_TRACE(axis == ChartAxis::Frames ? "frames" : "BusTime");
    const ChartPlacement placement(chartFrames, axis);
    const BeyondPoints points(placement, values, kBattery, limits, levels);
    EXPECT_EQ(points.Whole(), (BeyondCounts{2, 2}));
    const auto x = [&](int frame) { return placement.X()[static_cast<std::size_t>(frame - 1)]; };
    const XRange all{-1e9, 1e9};
    const auto red = points.PointsIn(Level::Red, all);
    const auto yellow = points.PointsIn(Level::Yellow, all);
    std::vector<QPointF> expectedRed = {{x(3), 8.7}, {x(6), 5.0}};
    std::vector<QPointF> expectedYellow = {{x(5), 8.5}, {x(8), 6.5}};
    const auto byX = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
    std::sort(expectedRed.begin(), expectedRed.end(), byX);
    std::sort(expectedYellow.begin(), expectedYellow.end(), byX);
    EXPECT_EQ(std::vector<QPointF>(red.begin(), red.end()), expectedRed);
    EXPECT_EQ(std::vector<QPointF>(yellow.begin(), yellow.end()), expectedYellow);
    EXPECT_TRUE(points.PointsIn(Level::Within, all).empty());
    // A view of frames 5 and 6 alone, on either axis, ends on their x.
    const XRange fiveAndSix{std::min(x(5), x(6)), std::max(x(5), x(6))};
    EXPECT_EQ(points.In(fiveAndSix), (BeyondCounts{1, 1}));
    EXPECT_EQ(points.In({x(3) + 0.25, x(3) + 0.5}), (BeyondCounts{}));
  }
  // Frames beyond the levels judged (frames that came since) are none.
  const ChartPlacement placement(chartFrames, ChartAxis::Frames);
  FrameLevels shorter;
  shorter.Beyond.assign(beyond.begin(), beyond.begin() + 3);
  shorter.Worst.resize(3);
  EXPECT_EQ(BeyondPoints(placement, values, kBattery, limits, shorter).Whole(),
            (BeyondCounts{1, 0}));
}

// Each line in the channel's own colour (dashed yellow, solid red) says
// whose and which limit it is, so that four channels' lines cannot be told
// apart by colour alone.
TEST(LimitLines, EachBoundGivenYellowBeforeRedAndNoneForExpectedValuesAlone) {
  const Level yellow = Level::Yellow;
  const Level red = Level::Red;
  struct Case {
    const char* what;
    int channel;
    ChannelLimits limits;
    std::vector<LimitLine> lines;
  };
  const std::vector<Case> cases = {
      {"not named in the file", kBattery, {false, {6.0, 8.6}, {6.6, 8.3}, {}, 1}, {}},
      {"expected values alone", kBattery, {true, {}, {}, {31}, 1}, {}},
      {"both ranges",
       kBattery,
       {true, {6.0, 8.6}, {6.6, 8.115}, {}, 1},
       {{6.6, yellow, "Battery Voltage yellow low 6.60 V"},
        {8.115, yellow, "Battery Voltage yellow high 8.12 V"},
        {6.0, red, "Battery Voltage red low 6.00 V"},
        {8.6, red, "Battery Voltage red high 8.60 V"}}},
      {"one bound each",
       kMedianTemp,
       {true, {kNoBound, 30}, {kNoBound, 24.9}, {}, 1},
       {{24.9, yellow, "Median Crd Temp yellow high 24.90 C"},
        {30, red, "Median Crd Temp red high 30.00 C"}}},
      {"red alone",
       kBattery,
       {true, {4.5, kNoBound}, {}, {}, 3},
       {{4.5, red, "Battery Voltage red low 4.50 V"}}},
  };
  for (const Case& c : cases) {
    const std::vector<LimitLine> lines = LimitLinesOf(c.channel, c.limits, '.');
    ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Value, c.lines[i].Value) << c.what;
      EXPECT_EQ(lines[i].Severity, c.lines[i].Severity) << c.what;
      EXPECT_EQ(lines[i].Label.toStdString(), c.lines[i].Label.toStdString()) << c.what;
    }
  }
}

class ChartLimitsTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    Open(SampleLog());
  }
  void Click(const char* control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* w = Control<QWidget>(form, QLatin1String(control));
    QTest::mouseClick(w, Qt::LeftButton, modifiers, w->rect().center());
  }
  void UseLimits(const char* example) {
    form.UseLimitsFile(
        QFile::encodeName(QStringLiteral(KESTROVAN_EXAMPLES "/") + QLatin1String(example))
            .toStdString());
    Settle();
  }
  QImage ChartPixels() {
    Settle();
    return Chart()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The rows of the chart's viewport holding many pixels of `colour`: a
  // dashed line across the plot (half its width), not a point of a curve
  // nor a point beyond the limits in that colour.
  std::set<int> RowsOf(const QImage& image, const QColor& colour) {
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      int count = 0;
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour.rgb();
      if (count > image.width() / 4) rows.insert(y);
    }
    return rows;
  }
  // The viewport's row where the first plotted channel's `value` stands, or
  // nothing when the plot area does not show it.
  std::optional<int> RowOf(double value) {
    const ChartPlotItem* plot = ChartProbe(Chart()).Plot();
    const std::optional<PixelMapping> mapping = plot->MappingOf(0);
    if (!mapping) return std::nullopt;
    const double y = mapping->PixelOf(mapping->X.Low, value).y();
    if (y < 0 || y > mapping->Height) return std::nullopt;
    const QPointF at = Chart()->mapFromScene(plot->mapToScene(QPointF(0, std::floor(y) + 0.5)));
    return static_cast<int>(std::floor(at.y()));
  }
};

// The sample log with examples/limits.toml: the battery is yellow at frames
// 84, 92 and 104 and red at frame 88.
TEST_F(ChartLimitsTest, PointsBeyondTheLimitsTakeTheirColourAndOthersTheChannels) {
  Click("Option1(16)");
  const QColor channel = chart_style::ChannelColour(0);
  const std::set<int> beyond = {84, 88, 92, 104};
  struct View {
    const char* what;
    int first, last;  // 0: the whole log
  };
  const View views[] = {{"the whole log", 0, 0}, {"zoomed in: points shown", 78, 98}};
  for (const View& view : views) {
    SCOPED_TRACE(view.what);
    UseLimits("limits.toml");
    if (view.first > 0) {
      Chart()->ShowFrames(view.first, view.last);
    } else {
      Chart()->ResetView();
    }
    ChartProbe probe(Chart());
    const QImage with = ChartPixels();
    if (view.first > 0) {
      ASSERT_TRUE(probe.LinesOf(0).front().PointsShown);
    }
    const auto colourAt = [&](const QImage& image, int frame) {
      return image.pixel(probe.PixelAtX(frame));
    };
    EXPECT_PRED2(Looks, colourAt(with, 88), VbColor(kLimitRed));
    for (const int frame : {84, 92})
      EXPECT_PRED2(Looks, colourAt(with, frame), VbColor(kLimitAmber)) << frame;
    // Frames within limits, well below the limits' lines, keep the
    // channel's colour.
    std::vector<int> within;
    for (const QPointF& p : probe.Points()) {
      const int frame = static_cast<int>(p.x());
      if (p.y() < 8.0 && p.y() > 7.0 && frame > 70 && !beyond.contains(frame) &&
          (view.first == 0 || (frame >= view.first && frame <= view.last)))
        within.push_back(frame);
    }
    ASSERT_GE(within.size(), 2U);
    for (const int frame : within) EXPECT_PRED2(Looks, colourAt(with, frame), channel) << frame;

    Trigger(form, "MenuNoLimits");
    const QImage without = ChartPixels();
    for (const int frame : beyond) {
      if (view.first == 0 || frame <= view.last) {
        EXPECT_PRED2(Looks, colourAt(without, frame), channel) << frame;
      }
    }
  }
}

// Where points are shown, a point beyond its limits is a dot of their size
// over it; where only lines are, a smaller dot on the line.
// The first column's marks drawn on a white 100x100 image.
QImage DrawnMarks(const ChartLimitMarks& marks, const PixelMapping& mapping, bool pointsShown) {
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  marks.Draw(painter, 0, mapping, pointsShown, chart_style::kPointSize,
             chart_style::ChannelColour(0), '.');
  painter.end();
  return image;
}

TEST(ChartLimitMarks, PointsBeyondAreDotsOfThePointsSizeOrSmallMarks) {
  auto limits = std::make_shared<kestrovan::LimitSet>();
  limits->Channels[kBattery] = {true, {6.0, 8.6}, {}, {}, 1};
  auto levels = std::make_shared<kestrovan::FrameLevels>();
  levels->Beyond = {0, 1U << kBattery, 0};
  ChartFrames frames;
  frames.BusTimes = {0, 10, 20};
  auto column = std::make_shared<ChartColumn>();
  column->Channel = kBattery;
  column->Values = {7, 9, 7};
  ChartLimitMarks marks;
  marks.SetLimits(limits, levels);
  marks.Place(ChartPlacement(frames, ChartAxis::Frames), {column});
  EXPECT_EQ(marks.WholeCounts(0), (BeyondCounts{1, 0}));
  // Frames 1..3 across 100 pixels, values 5..10 down 100 pixels: frame 2's
  // 9 V stands at (50, 20).
  const PixelMapping mapping{{0, 4}, 0, 100, 5, 10, 100, 100};
  for (const bool pointsShown : {true, false}) {
    SCOPED_TRACE(pointsShown ? "points shown" : "lines only");
    const QImage image = DrawnMarks(marks, mapping, pointsShown);
    EXPECT_EQ(image.pixelColor(50, 20), VbColor(kLimitRed));
    EXPECT_EQ(image.pixelColor(53, 20) == VbColor(kLimitRed), pointsShown);
    // Frames within: nothing drawn where they stand.
    EXPECT_EQ(image.pixelColor(25, 60), QColor(Qt::white));
  }
}

// Where a yellow and a red mark fall on one pixel, the red one is on top:
// the worse level is the one the operator must see.
TEST(ChartLimitMarks, RedIsDrawnOverYellowOnOnePixel) {
  auto limits = std::make_shared<kestrovan::LimitSet>();
  limits->Channels[kBattery] = {true, {6.0, 8.6}, {6.6, 8.3}, {}, 1};
  auto levels = std::make_shared<kestrovan::FrameLevels>();
  levels->Beyond = {1U << kBattery, 1U << kBattery};
  levels->Worst = {Level::Yellow, Level::Red};
  ChartFrames frames;
  frames.BusTimes = {10, 10};  // one BusTime: one x
  auto column = std::make_shared<ChartColumn>();
  column->Channel = kBattery;
  column->Values = {8.4, 8.7};  // yellow, red: a third of a pixel apart below
  ChartLimitMarks marks;
  marks.SetLimits(limits, levels);
  marks.Place(ChartPlacement(frames, ChartAxis::BusTime), {column});
  ASSERT_EQ(marks.WholeCounts(0), (BeyondCounts{1, 1}));
  const PixelMapping mapping{{0, 20}, 0, 100, 0, 100, 100, 100};
  const QPointF at = mapping.PixelOf(10, 8.5);
  for (const bool pointsShown : {true, false}) {
    SCOPED_TRACE(pointsShown ? "points shown" : "lines only");
    const QImage image = DrawnMarks(marks, mapping, pointsShown);
    EXPECT_EQ(image.pixelColor(at.toPoint()), VbColor(kLimitRed));
  }
}

// A channel's legend line counts its frames beyond red and beyond yellow
// alone, as the document's levels give them (a run counts once it is as
// long as its persistence), and says nothing without limits.
TEST_F(ChartLimitsTest, TheLegendCountsTheFramesBeyondEachLevelAsTheDocumentJudgesThem) {
  const int plotted[] = {kBattery, kCardTemperature, kBusVoltage, kPortStatus};
  Click("Option1(16)");
  for (const int c : {kCardTemperature, kBusVoltage, kPortStatus})
    Click(Indexed("Option1", c).toLatin1().constData(), Qt::ControlModifier);
  ChartProbe probe(Chart());
  ASSERT_EQ(probe.ChannelCount(), 4);
  const QStringList before = probe.Legend();

  UseLimits("limits.toml");
  const QStringList with = probe.Legend();
  ASSERT_EQ(with.size(), 4);
  // What the document says of its frames, under the same file's limits.
  const auto read = kestrovan::ReadLimitsFile(
      kestrovan::BytePath(QFile::encodeName(Example("limits.toml")).toStdString()));
  ASSERT_TRUE(read.Limits);
  auto* log = form.findChild<LogDocument*>();
  ASSERT_NE(log, nullptr);
  const auto limits = std::make_shared<const kestrovan::LimitSet>(*read.Limits);
  const auto levels = log->LevelsAgainst(limits);
  for (std::size_t i = 0; i < std::size(plotted); ++i) {
    BeyondCounts counts;
    for (int n = 1; n <= log->FrameCount(); ++n) {
      const auto verdicts =
          kestrovan::VerdictsOf(*limits, *levels, static_cast<std::size_t>(n - 1), log->Frame(n));
      const Level level = verdicts[static_cast<std::size_t>(plotted[i])].Severity;
      counts.Red += level == Level::Red;
      counts.Yellow += level == Level::Yellow;
    }
    SCOPED_TRACE(with[static_cast<int>(i)].toStdString());
    const QString text = BeyondCountsText(counts);
    if (text.isEmpty()) {
      EXPECT_EQ(with[static_cast<int>(i)], before[static_cast<int>(i)]);
    } else {
      EXPECT_TRUE(with[static_cast<int>(i)].contains(QLatin1Char(' ') + text + QLatin1Char(' ')));
    }
  }
  // The file's own word for the battery: frames 84, 92 and 104, and 88.
  EXPECT_TRUE(with[0].startsWith(QStringLiteral("Battery Voltage [V] (1 red, 3 yellow) ")))
      << with[0].toStdString();

  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(probe.Legend(), before);
}

// An archive's legend counts the frames in view, as its statistics do.
TEST_F(ChartLimitsTest, AnArchivesLegendCountsTheFramesInView) {
  const QString archive = dir.filePath(QStringLiteral("mission.sqlite"));
  const auto run = kestrovan::testing::RunProgram(
      KESTROVAN_DECODE_PROGRAM,
      {"--archive", archive.toStdString(), "--station", "DK0KSV", "--no-report",
       Example("ground-station-log.txt").toStdString()},
      {"LC_ALL=C"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  form.OpenLog(archive.toStdString());
  Click("Option1(16)");
  UseLimits("limits.toml");
  ChartProbe probe(Chart());
  Trigger(form, "MenuAxisFrames");
  struct Case {
    int first, last;  // 0: the whole archive
    const char* counts;
  };
  const Case cases[] = {
      {0, 0, "(1 red, 3 yellow)"}, {80, 90, "(1 red, 1 yellow)"}, {90, 100, "(1 yellow)"}};
  for (const Case& c : cases) {
    if (c.first > 0) {
      Chart()->ShowFrames(c.first, c.last);
    } else {
      Chart()->ResetView();
    }
    Settle();
    EXPECT_TRUE(probe.Legend().front().contains(QLatin1String(c.counts)))
        << c.first << ": " << probe.Legend().front().toStdString();
  }
  Chart()->ShowFrames(10, 30);
  EXPECT_FALSE(probe.Legend().front().contains(QLatin1String("yellow")));
}

// Each limit is a line across the plot at its value in its channel's own
// colour, dashed for yellow and solid for red, so that with several channels
// plotted each line says whose it is.
TEST_F(ChartLimitsTest, EachLimitIsALineInItsChannelsColourAndNothingChangesWithoutLimits) {
  Click("Option1(16)");  // Battery Voltage: red [6.0, 8.15], yellow [6.6, 8.12]
  const QColor colour = chart_style::ChannelColour(0);
  const QImage before = ChartPixels();

  UseLimits("limits.toml");
  const QImage with = ChartPixels();
  std::set<int> yellow, red;
  for (const double v : {6.6, 8.12}) {
    if (const auto row = RowOf(v)) yellow.insert(*row);
  }
  for (const double v : {6.0, 8.15}) {
    if (const auto row = RowOf(v)) red.insert(*row);
  }
  // The sample's battery climbs past both upper limits: they are in view.
  ASSERT_FALSE(yellow.empty());
  ASSERT_FALSE(red.empty());
  std::set<int> lines;
  const std::set<int> curve = RowsOf(before, colour);
  for (const int row : RowsOf(with, colour)) {
    if (!curve.contains(row)) lines.insert(row);
  }
  std::set<int> expected = yellow;
  expected.insert(red.begin(), red.end());
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(RowsOf(with, VbColor(kLimitAmber)).empty());
  // Dashed yellow: along its row, the colour comes and goes; red is solid.
  const auto changesAlong = [&](int row) {
    int changes = 0;
    for (int x = 1; x < with.width(); ++x) {
      changes += (with.pixel(x, row) == colour.rgb()) != (with.pixel(x - 1, row) == colour.rgb());
    }
    return changes;
  };
  // (The red line is broken only where the points beyond it lie over it.)
  const int dashed = changesAlong(*yellow.rbegin());
  EXPECT_GT(dashed, 10);
  EXPECT_LT(changesAlong(*red.rbegin()), dashed / 3);

  // A second channel's lines take its colour, not the first one's.
  Click("Option1(25)", Qt::ControlModifier);  // Median Crd Temp: yellow above 24.6
  const QColor second = chart_style::ChannelColour(1);
  const QImage two = ChartPixels();
  const ChartPlotItem* plot = ChartProbe(Chart()).Plot();
  const std::optional<PixelMapping> mapping = plot->MappingOf(1);
  ASSERT_TRUE(mapping);
  const double y = mapping->PixelOf(mapping->X.Low, 24.6).y();
  const QPointF at = Chart()->mapFromScene(plot->mapToScene(QPointF(0, std::floor(y) + 0.5)));
  const int row = static_cast<int>(std::floor(at.y()));
  int secondColoured = 0;
  for (int x = 0; x < two.width(); ++x) secondColoured += two.pixel(x, row) == second.rgb();
  EXPECT_GT(secondColoured, two.width() / 4);

  Click("Option1(16)");
  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(ChartPixels(), before);
}

// Resting on a point beyond its limits, the read-out adds the verdict in
// the words of the value box's tooltip; a point within them, and every point
// once the limits are off, reads as without limits.
TEST_F(ChartLimitsTest, TheReadOutOfAPointBeyondItsLimitsSaysItsVerdict) {
  Click("Option1(16)");
  UseLimits("limits.toml");
  Chart()->ShowFrames(78, 98);  // points shown, each far from the next
  Settle();
  const ChartProbe probe(Chart());
  const auto readoutAt = [&](int frame) {
    QTest::mouseMove(Chart()->viewport(), probe.PixelAtX(frame));
    Settle();
    return probe.Readout();
  };
  struct Case {
    int frame;
    QString verdict;  // "": a read-out of one line
  };
  const Case cases[] = {
      {88, QStringLiteral("RED high: 8.17 V above 8.15 V (limits.toml, battery_voltage)")},
      {84, QStringLiteral("YELLOW high: 8.13 V above 8.12 V (limits.toml, battery_voltage)")},
      {80, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const QStringList lines = readoutAt(c.frame).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.front().isEmpty());
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Frame #%1 ").arg(c.frame)))
        << lines.front().toStdString();
    EXPECT_EQ(lines.size(), c.verdict.isEmpty() ? 1 : 2);
    if (!c.verdict.isEmpty()) {
      EXPECT_EQ(lines.back(), c.verdict);
    }
  }
  QTest::mouseMove(Chart()->viewport(), QPoint(Chart()->width() - 3, 3));
  Trigger(form, "MenuNoLimits");
  Settle();
  EXPECT_FALSE(readoutAt(88).contains(QLatin1Char('\n')));
}

TEST_F(ChartLimitsTest, AChannelTheLimitsDoNotNameKeepsItsPixels) {
  Click("Option1(0)");  // Solar Panel 1: not in the sample's limits
  const QImage before = ChartPixels();
  UseLimits("limits.toml");
  EXPECT_EQ(ChartPixels(), before);
}

}  // namespace
}  // namespace kestrovan::ui::testing
