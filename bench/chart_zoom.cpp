// chart-zoom LOG: opens a log in the main window (offscreen), puts four
// channels in the chart, and times wheel zoom and pan steps, each with the
// chart's repaint. Prints the median and the slowest step in milliseconds;
// scripts/bench.py runs it on 999 frames. The target: under 16 ms a step.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_platform.h"
#include "ui/chart/channel_chart.h"
#include "ui/form1.h"
#include "ui/widgets/house_style.h"

namespace {

using kestrovan::bench::BenchPlatform;

struct Figures {
  double median = 0;
  double slowest = 0;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc != 2) {
    std::fprintf(stderr, "usage: chart-zoom LOG\n");
    return 2;
  }
  BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.State().Report.SetEnabled(false);
  form.show();
  form.OpenLog(argv[1]);
  // Four channels, two of them measured every frame: the heaviest chart.
  for (int channel : {25, 27, 16}) form.ToggleChartChannel(channel);
  auto* chart = form.findChild<kestrovan::ui::ChannelChart*>(QStringLiteral("MSChart1"));
  QApplication::processEvents();

  // Each step: the view changes as the wheel or a drag would change it, and
  // the chart repaints at once.
  auto timeSteps = [&](auto&& step, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      step(i);
      chart->viewport()->repaint();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return Summarise(ms);
  };
  const int frames = form.State().Telemetry.FrameCount;
  const auto [low, high] = chart->FullRange();
  const double centre = (low + high) / 2;
  const Figures zoomIn = timeSteps([&](int) { chart->ZoomAround(centre, 0.8); }, 15);
  const Figures zoomOut = timeSteps([&](int) { chart->ZoomAround(centre, 1.25); }, 15);
  chart->ZoomAround(centre, 0.3);
  const Figures pan = timeSteps([&](int i) { chart->PanByPixels(i % 20 < 10 ? -25 : 25); }, 40);
  chart->ResetView();
  form.findChild<QAction*>(QStringLiteral("MenuTimeToScale"))->trigger();
  const Figures timeZoom =
      timeSteps([&](int) { chart->ZoomAround(chart->ViewRange().first + 100, 0.8); }, 15);

  std::printf("%d frames, %zu channels in the chart\n", frames, chart->Channels().size());
  std::printf("%-24s %10s %10s\n", "step", "median ms", "slowest ms");
  const std::pair<const char*, Figures> rows[] = {{"wheel zoom in", zoomIn},
                                                  {"wheel zoom out", zoomOut},
                                                  {"drag pan", pan},
                                                  {"zoom, time to scale", timeZoom}};
  for (const auto& [name, f] : rows)
    std::printf("%-24s %10.2f %10.2f\n", name, f.median, f.slowest);
  return 0;
}
