// The chart's decimation of a million-point line into 1200 pixel columns,
// the work of one zoom or pan step over a whole mission (target: well under
// the 16 ms of a frame). scripts/bench.py runs it.
#include "ui/chart/chart_decimation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace kestrovan::ui;

// A channel carried in one frame of `every`, as the rotating channels are
// in one of four.
struct Million {
  // x runs from 1.78e9 in steps of 2; y carries a value only where i is a multiple of `every` and
  // kNoValue elsewhere, with 9 added at every 997th index as a spike. With every 4, indices 0, 4
  // and 8 carry values.
  explicit Million(int every) {
    for (int i = 0; i < 1'000'000; ++i) {
      x.push_back(1.78e9 + 2.0 * i);
      if (i % every == 0) {
        y.emplace_back(std::sin(i * 1e-4) * 3 + (i % 997 == 0 ? 9 : 0));
      } else {
        y.push_back(kNoValue);
      }
    }
  }
  XYSeries View() const { return {x, y}; }
  std::vector<double> x;
  std::vector<double> y;  // NaN: no value
};

// The function-local static builds the million points once, on first use, so the building stays
// out of every timed loop and is shared by the benchmarks.
const Million& Series() {
  static const Million series(4);
  return series;
}

const Million& EveryFrame() {
  static const Million series(1);
  return series;
}

void WholeArchive(benchmark::State& state) {
  const XYSeries series = Series().View();
  // The view spans the first to the last x over 1200 columns, so every point is in view.
  const DecimationView view{series.X.front(), series.X.back(), 1200};
  for (auto _ : state) {
    // The index range covers the whole series; DoNotOptimize keeps the result from being discarded
    // as unused.
    benchmark::DoNotOptimize(Decimate(series, {0, series.X.size()}, view));
  }
}
BENCHMARK(WholeArchive)->Unit(benchmark::kMillisecond);

void WholeArchiveEveryFrameCarries(benchmark::State& state) {
  const XYSeries series = EveryFrame().View();
  const DecimationView view{series.X.front(), series.X.back(), 1200};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decimate(series, {0, series.X.size()}, view));
  }
}
BENCHMARK(WholeArchiveEveryFrameCarries)->Unit(benchmark::kMillisecond);

// As the window draws: with the blocks made once when the column is loaded.
void WholeArchiveWithBlocks(benchmark::State& state) {
  const XYSeries series = EveryFrame().View();
  // The blocks are built outside the loop, so only the decimation is timed; MakingTheBlocks times
  // building them alone.
  const DecimationBlocks blocks(series);
  const DecimationView view{series.X.front(), series.X.back(), 1200};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decimate(series, {0, series.X.size()}, view, blocks));
  }
}
BENCHMARK(WholeArchiveWithBlocks)->Unit(benchmark::kMillisecond);

void HalfInViewWithBlocks(benchmark::State& state) {
  const XYSeries series = EveryFrame().View();
  const DecimationBlocks blocks(series);
  const double middle = (series.X.front() + series.X.back()) / 2;
  // x spans about 2e6 (0 to 1,999,998 above the start), so a window of middle ± 5e5 covers about
  // half the points.
  const DecimationView view{middle - 5e5, middle + 5e5, 1200};
  for (auto _ : state) {
    // The index range still covers every point; only the view is narrowed.
    benchmark::DoNotOptimize(Decimate(series, {0, series.X.size()}, view, blocks));
  }
}
BENCHMARK(HalfInViewWithBlocks)->Unit(benchmark::kMillisecond);

void MakingTheBlocks(benchmark::State& state) {
  const XYSeries series = EveryFrame().View();
  for (auto _ : state) benchmark::DoNotOptimize(DecimationBlocks(series));
}
BENCHMARK(MakingTheBlocks)->Unit(benchmark::kMillisecond);

void HalfInView(benchmark::State& state) {
  const XYSeries series = Series().View();
  const double middle = (series.X.front() + series.X.back()) / 2;
  const DecimationView view{middle - 5e5, middle + 5e5, 1200};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decimate(series, {0, series.X.size()}, view));
  }
}
BENCHMARK(HalfInView)->Unit(benchmark::kMillisecond);

void StatisticsOfTheWholeArchive(benchmark::State& state) {
  const XYSeries series = Series().View();
  // The runs are split once outside the loop; SplittingAtGaps times that split alone.
  const std::vector<SeriesRun> runs = SplitAtGaps(series, kReceiveGapSeconds);
  for (auto _ : state) {
    benchmark::DoNotOptimize(StatisticsInView(series, runs, series.X.front(), series.X.back()));
  }
}
BENCHMARK(StatisticsOfTheWholeArchive)->Unit(benchmark::kMillisecond);

void SplittingAtGaps(benchmark::State& state) {
  const XYSeries series = Series().View();
  for (auto _ : state) benchmark::DoNotOptimize(SplitAtGaps(series, kReceiveGapSeconds));
}
BENCHMARK(SplittingAtGaps)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs each benchmark registered above and reports each in milliseconds, as
// its Unit says.
BENCHMARK_MAIN();
