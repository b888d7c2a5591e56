// The chart's x range and its pixels, the y fit and the axis labels, worked
// out without a window.
#include "ui/chart/chart_viewport.h"

#include <gtest/gtest.h>

#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui::testing {
namespace {

std::vector<ChartRow> Frames(std::initializer_list<double> busTimes,
                             std::initializer_list<std::optional<double>> values = {}) {
  std::vector<ChartRow> rows;
  auto value = values.begin();
  for (double busTime : busTimes) {
    ChartRow row;
    row.Frame = static_cast<int>(rows.size()) + 1;
    row.BusTime = busTime;
    row.Label = QString::number(busTime);
    if (value != values.end()) row.Value = *value++;
    rows.push_back(row);
  }
  return rows;
}

// 120 frames ten seconds apart.
std::vector<ChartRow> LongPass(int count = 120) {
  std::vector<ChartRow> rows;
  for (int n = 1; n <= count; ++n) {
    ChartRow row;
    row.Frame = n;
    row.BusTime = n * 10;
    row.Label = QString::number(n * 10);
    row.Value = n;
    rows.push_back(row);
  }
  return rows;
}

TEST(ChartViewport, TheWholeLogIsHalfAFrameBeyondItsEndsOrItsBusTimesWithAMargin) {
  struct Case {
    std::vector<ChartRow> rows;
    XRange evenly;
    XRange toScale;
  };
  const Case cases[] = {
      {Frames({}), {0, 1}, {0, 1}},
      {Frames({60}), {0.5, 1.5}, {59, 61}},
      {Frames({60, 120, 3661}), {0.5, 3.5}, {60 - 36.01, 3661 + 36.01}},
      // An on-board reset: the lowest and highest BusTime, wherever they are.
      {Frames({500, 10, 300}), {0.5, 3.5}, {10 - 4.9, 500 + 4.9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullRangeOf(c.rows, false), c.evenly);
    const XRange scaled = FullRangeOf(c.rows, true);
    EXPECT_NEAR(scaled.Low, c.toScale.Low, 1e-9);
    EXPECT_NEAR(scaled.High, c.toScale.High, 1e-9);
  }
}

TEST(ChartViewport, AViewStaysInsideTheWholeLogAndNoNarrowerThanItsMinimum) {
  struct Case {
    double low, high;
    XRange shown;
  };
  const Case cases[] = {
      {10, 20, {10, 20}},          // inside: as asked
      {-10, 20, {0.5, 30.5}},      // before the start: shifted in, width kept
      {110, 130, {100.5, 120.5}},  // past the end
      {-50, 500, {0.5, 120.5}},    // wider than the log: the whole log
      {50, 50.5, {48.75, 51.75}},  // too narrow: the minimum around the same centre
      {0, 1, {0.5, 3.5}},          // too narrow at the start
  };
  ChartViewport viewport;
  viewport.SetLimits(FullRangeOf(LongPass(), false), kMinRowsInView);
  EXPECT_TRUE(viewport.ShowsWholeLog());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
    viewport.SetView(c.low, c.high);
    EXPECT_NEAR(viewport.View().Low, c.shown.Low, 1e-9);
    EXPECT_NEAR(viewport.View().High, c.shown.High, 1e-9);
  }
  // A log narrower than the minimum shows whole.
  viewport.SetLimits(FullRangeOf(Frames({60, 120}), false), kMinRowsInView);
  viewport.SetView(1, 1.2);
  EXPECT_EQ(viewport.View(), (XRange{0.5, 2.5}));
}

TEST(ChartViewport, ZoomKeepsThePointUnderThePointerAndPanMovesByPixels) {
  ChartViewport viewport;
  viewport.SetLimits(FullRangeOf(LongPass(), false), kMinRowsInView);
  viewport.SetPlotPixels(40, 600);  // 5 pixels a frame
  EXPECT_DOUBLE_EQ(viewport.PixelOf(0.5), 40);
  EXPECT_DOUBLE_EQ(viewport.PixelOf(120.5), 640);
  EXPECT_DOUBLE_EQ(viewport.XAtPixel(340), 60.5);

  struct Step {
    const char* what;
    double notches;  // of the wheel at pixel 500; 0: a drag instead
    double dragPixels;
  };
  const Step steps[] = {{"in", 3, 0},
                        {"in more", 2, 0},
                        {"pan left", 0, 100},
                        {"pan right", 0, -250},
                        {"out", -1, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const XRange before = viewport.View();
    if (step.notches != 0) {
      const double under = viewport.XAtPixel(500);
      viewport.ZoomAtPixel(500, step.notches);
      EXPECT_NEAR(viewport.View().Width(), before.Width() * std::pow(0.8, step.notches), 1e-9);
      EXPECT_NEAR(viewport.PixelOf(under), 500, 1e-9);
    } else {
      viewport.PanByPixels(step.dragPixels);
      EXPECT_NEAR(viewport.View().Width(), before.Width(), 1e-9);
      // A drag to the right shows earlier frames: the frame under the
      // pointer moves with it.
      EXPECT_NEAR(viewport.PixelOf(before.Low), 40 + step.dragPixels, 1e-9);
    }
  }
  // Zooming out goes no further than the whole log; a pan stops at its end.
  viewport.ZoomAtPixel(300, -40);
  EXPECT_TRUE(viewport.ShowsWholeLog());
  viewport.ZoomAround(10, 0.1);
  viewport.PanByPixels(5000);
  EXPECT_NEAR(viewport.View().Low, 0.5, 1e-9);
  // A box between two pixels.
  viewport.ShowWholeLog();
  viewport.ZoomToPixels(190, 290);
  EXPECT_NEAR(viewport.View().Low, 30.5, 1e-9);
  EXPECT_NEAR(viewport.View().High, 50.5, 1e-9);
  // Before the plot area has a width, the pixels move nothing.
  viewport.SetPlotPixels(0, 0);
  viewport.PanByPixels(100);
  EXPECT_NEAR(viewport.View().Low, 30.5, 1e-9);
}

TEST(ChartViewport, ToScaleTheNarrowestViewIsTwentySeconds) {
  ChartViewport viewport;
  viewport.SetLimits(FullRangeOf(LongPass(), true), kMinSecondsInView);
  viewport.ZoomAround(600, 0.001);
  EXPECT_NEAR(viewport.View().Width(), 20, 1e-9);
  EXPECT_TRUE(viewport.View().Contains(600));
}

TEST(NiceRange, RoundNumbersOneTwoOrFiveTimesAPowerOfTenApart) {
  struct Case {
    double low, high;
    NiceRange nice;
  };
  const Case cases[] = {
      {0, 17, {0, 20, 5}},           {-1.81, 0.19, {-2, 0.5, 6}}, {0, 1, {0, 1, 6}},
      {95.5, 97.5, {95.5, 97.5, 5}}, {-1, 1, {-1, 1, 5}},         {1234, 5678, {1000, 6000, 6}},
      {0.001, 0.009, {0, 0.01, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
    const NiceRange nice = NiceRangeOf(c.low, c.high);
    EXPECT_NEAR(nice.Low, c.nice.Low, 1e-9);
    EXPECT_NEAR(nice.High, c.nice.High, 1e-9);
    EXPECT_EQ(nice.Ticks, c.nice.Ticks);
    EXPECT_LE(nice.Low, c.low);
    EXPECT_GE(nice.High, c.high);
  }
}

TEST(FitValues, TheValuesInViewOfEveryChannelOnTheAxis) {
  const auto a = Frames({10, 20, 30, 40}, {1, 50, {}, 3});
  const auto b = Frames({10, 20, 30, 40}, {{}, {}, 8, {}});
  const auto none = Frames({10, 20, 30, 40}, {{}, {}, {}, {}});
  struct Case {
    const char* what;
    std::vector<const std::vector<ChartRow>*> channels;
    XRange view;
    bool toScale;
    NiceRange nice;
  };
  const Case cases[] = {
      {"all", {&a}, {0.5, 4.5}, false, NiceRangeOf(1, 50)},
      {"in view", {&a}, {1.5, 4.5}, false, NiceRangeOf(3, 50)},
      {"one value: two around it", {&a}, {3.5, 4.5}, false, NiceRangeOf(2, 4)},
      {"none in view: every value", {&b}, {0.5, 2.5}, false, NiceRangeOf(7, 9)},
      {"two channels", {&a, &b}, {2.5, 4.5}, false, NiceRangeOf(3, 8)},
      {"to scale", {&a}, {25, 45}, true, NiceRangeOf(2, 4)},
      {"no values", {&none}, {0.5, 4.5}, false, NiceRangeOf(0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FitValues(c.channels, c.view, c.toScale), c.nice);
  }
}

TEST(AxisLabels, AsManyBusTimesAsStayLegibleOnRoundFramesEachTextOnce) {
  const auto rows = LongPass();
  struct Case {
    XRange view;
    int width;
    std::vector<std::size_t> labelled;
  };
  const Case cases[] = {
      {{0.5, 3.5}, 800, {0, 1, 2}},
      // 120 frames in 800 pixels: 11 labels at most, so every 20th frame.
      {{0.5, 120.5}, 800, {19, 39, 59, 79, 99, 119}},
      // Zoomed in: frames 30 and 40, labels that stay on their frames.
      {{20.5, 40.5}, 216, {29, 39}},
      {{22.5, 27.5}, 800, {22, 23, 24, 25, 26}},
      // No round frame in view: the first frame in view.
      {{0.5, 120.5}, 10, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(LabelledRows(rows, c.view, c.width), c.labelled);
  }
  // The same BusTime twice (after a reset) is labelled once.
  EXPECT_EQ(LabelledRows(Frames({60, 60, 120}), {0.5, 3.5}, 800), (std::vector<std::size_t>{0, 2}));
}

TEST(AxisTicks, FallOnRoundValuesAndClockTimes) {
  struct StepCase {
    double span;
    int maxSteps;
    double nice, time;
  };
  const StepCase steps[] = {
      {17, 5, 5, 5},
      {2.5, 7, 0.5, 1},
      {0.01, 7, 0.002, 1},
      {20, 8, 5, 5},
      {400, 8, 50, 60},
      {14400, 8, 2000, 1800},
      {86400 * 3, 6, 50000, 12 * 3600},
      {86400 * 40, 6, 1000000, 86400 * 10},
  };
  for (const StepCase& c : steps) {
    SCOPED_TRACE(::testing::Message() << c.span << " in " << c.maxSteps);
    EXPECT_DOUBLE_EQ(NiceStep(c.span, c.maxSteps), c.nice);
    EXPECT_DOUBLE_EQ(TimeStep(c.span, c.maxSteps), c.time);
  }
  // After a box zoom from 40.423 to 52.5076 the ticks read 42, 44, ... 52.
  const double step = NiceStep(52.5076 - 40.423, 7);
  EXPECT_EQ(TicksBetween(40.423, 52.5076, step), (std::vector<double>{42, 44, 46, 48, 50, 52}));
  EXPECT_EQ(TicksBetween(1203207, 1205151, 600), (std::vector<double>{1203600, 1204200, 1204800}));
  EXPECT_EQ(TimeTickLabel(1203600, 600), QStringLiteral("13d 22:20"));
  EXPECT_EQ(TimeTickLabel(1203610, 10), QStringLiteral("13d 22:20:10"));
  EXPECT_EQ(TimeAxisTitle(600), QStringLiteral("BusTime [days hh:mm]"));
  EXPECT_EQ(TimeAxisTitle(10), QStringLiteral("BusTime [days hh:mm:ss]"));
}

TEST(ChartPoints, AreDrawnOnceTheyStandFourPixelsApart) {
  const auto rows = LongPass();
  EXPECT_FALSE(PointsStandApart(rows, {0.5, 120.5}, false, 479));
  EXPECT_TRUE(PointsStandApart(rows, {0.5, 120.5}, false, 480));
  EXPECT_TRUE(PointsStandApart(rows, {10.5, 30.5}, false, 80));
  // To scale the closest BusTimes decide: 10 s apart in 200 s of view.
  EXPECT_TRUE(PointsStandApart(rows, {100, 300}, true, 80));
  EXPECT_FALSE(PointsStandApart(rows, {100, 300}, true, 79));
  // Two passes of 120 frames ten seconds apart, four hours between them:
  // few points for the width, but each pass's dots would run into a blob.
  auto passes = LongPass();
  for (ChartRow row : LongPass()) {
    row.BusTime += 4 * 3600;
    passes.push_back(row);
  }
  EXPECT_FALSE(PointsStandApart(passes, FullRangeOf(passes, true), true, 1000));
}

}  // namespace
}  // namespace kestrovan::ui::testing
