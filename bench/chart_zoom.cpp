// chart-zoom LOG: opens a log in the main window (offscreen), puts four
// channels in the chart, and times wheel zoom and pan steps, each with the
// chart's repaint. Prints the median and the slowest step in milliseconds;
// scripts/bench.py runs it on 999 frames. The target: under 16 ms a step.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/chart/channel_chart.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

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
  form.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(false);
  form.show();
  form.OpenLog(argv[1]);
  // Four channels, two of them measured every frame: the heaviest chart.
  for (int channel : {25, 27, 16}) form.ToggleChartChannel(channel);
  auto* chart = form.findChild<kestrovan::ui::ChannelChart*>(QStringLiteral("MSChart1"));
  QApplication::processEvents();

  // Each step: the wheel or a drag changes the view, as the user's would,
  // and the chart repaints at once.
  QWidget* viewport = chart->viewport();
  auto timeSteps = [&](auto&& step, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      step(i);
      viewport->repaint();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return Summarise(ms);
  };
  auto wheel = [viewport](QPointF at, int notches) {
    kestrovan::bench::Wheel(viewport, at, notches);
  };
  auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    kestrovan::bench::Mouse(viewport, type, at, buttons);
  };
  const int frames = form.Log().Telemetry().FrameCount;
  const QPointF centre = QRectF(viewport->rect()).center();
  const Figures zoomIn = timeSteps([&](int) { wheel(centre, 1); }, 15);
  const Figures zoomOut = timeSteps([&](int) { wheel(centre, -1); }, 15);
  wheel(centre, 5);
  QPointF at = centre;
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  at += QPointF(5, 0);  // past the click threshold: a drag from here on
  mouse(QEvent::MouseMove, at, Qt::LeftButton);
  const Figures pan = timeSteps(
      [&](int i) {
        at += QPointF(i % 20 < 10 ? -25 : 25, 0);
        mouse(QEvent::MouseMove, at, Qt::LeftButton);
      },
      40);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  form.findChild<QAction*>(QStringLiteral("ResetZoom"))->trigger();
  form.findChild<QAction*>(QStringLiteral("MenuTimeToScale"))->trigger();
  // Near the start of the log, where the first pass stands.
  const QPointF early(chart->chart()->plotArea().left() + 10, centre.y());
  const Figures timeZoom = timeSteps([&](int) { wheel(early, 1); }, 15);

  std::printf("%d frames, %zu channels in the chart\n", frames, form.ChartChannels().size());
  std::printf("%-24s %10s %10s\n", "step", "median ms", "slowest ms");
  const std::pair<const char*, Figures> rows[] = {{"wheel zoom in", zoomIn},
                                                  {"wheel zoom out", zoomOut},
                                                  {"drag pan", pan},
                                                  {"zoom, time to scale", timeZoom}};
  for (const auto& [name, f] : rows)
    std::printf("%-24s %10.2f %10.2f\n", name, f.median, f.slowest);
  return 0;
}
