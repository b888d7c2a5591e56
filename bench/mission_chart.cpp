// mission-chart [FRAMES [CHANNELS]]: the chart over a generated mission archive of a
// million frames (offscreen): plotting a channel, plotting another channel of
// the same frames, and wheel zoom and drag pan steps, each with the chart's
// repaint. Prints the median and the slowest step in milliseconds. The
// targets: another channel under 500 ms, a zoom or pan step under 16 ms.
#include "ui/chart/mission_chart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ui/widgets/house_style.h"

namespace {

using kestrovan::ui::MissionAxis;
using kestrovan::ui::MissionChannel;
using kestrovan::ui::MissionChart;
using Column = std::vector<std::optional<double>>;

struct Figures {
  double median = 0;
  double slowest = 0;
  double cpuMedian = 0;  // the process's CPU time: less at the mercy of other load
};

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

Figures Summarise(std::vector<double> ms, std::vector<double> cpu) {
  const double slowest = *std::max_element(ms.begin(), ms.end());
  return {Median(std::move(ms)), slowest, Median(std::move(cpu))};
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A mission as an archive holds it: passes of 600 frames 2 s apart, 95 min
// between passes, BusTime resetting now and then; a channel in every frame
// and one in every fourth (a mux slot).
struct Mission {
  Column Received, BusTimes, Everywhere, Rotating, Third;
};

Mission Generate(int frames) {
  Mission m;
  for (int n = 0; n < frames; ++n) {
    const int pass = n / 600;
    const double t = pass * (95 * 60.0 + 1200) + (n % 600) * 2.0;
    m.Received.push_back(1.79e9 + t);
    m.BusTimes.push_back(std::fmod(t, 40 * 86400.0));
    m.Everywhere.push_back(20 + 15 * std::sin(n / 3000.0) + (n * 7919 % 17) * 0.1);
    m.Rotating.push_back(n % 4 == 0 ? std::optional<double>(n % 977) : std::nullopt);
    m.Third.push_back(std::cos(n / 50000.0) * 3.3);
  }
  return m;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int channelCount = argc > 2 ? std::atoi(argv[2]) : 1;
  const Mission m = Generate(frames);
  const kestrovan::ui::MissionFrames along{frames, &m.Received, &m.BusTimes};
  MissionChart chart;
  chart.resize(1200, 500);
  chart.show();
  QApplication::processEvents();
  QWidget* viewport = chart.viewport();

  auto time = [&](auto&& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    viewport->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  };
  std::vector<double> paintMs;
  auto timeSteps = [&](auto&& step, int count) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      const double cpuStart = CpuMs();
      step(i);
      const qint64 handled = timer.nsecsElapsed();
      viewport->repaint();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      cpu.push_back(CpuMs() - cpuStart);
      paintMs.push_back(static_cast<double>(timer.nsecsElapsed() - handled) / 1e6);
    }
    return Summarise(ms, cpu);
  };
  const double firstPlot = time([&] {
    chart.Plot({{25, "Median Crd Temp", "C", &m.Everywhere}}, along,
               MissionChart::Change::NewFrames);
  });
  const Figures another = timeSteps(
      [&](int i) {
        std::vector<MissionChannel> channels = {{25, "Median Crd Temp", "C", &m.Everywhere},
                                                {16, "Rotating", "mA", &m.Rotating}};
        if (i % 2 == 1) channels.push_back({27, "Third", "V", &m.Third});
        chart.Plot(std::move(channels), along, MissionChart::Change::SameFrames);
      },
      6);
  // The steps below with as many channels as asked (the default chart: one).
  const std::vector<MissionChannel> all = {{25, "Median Crd Temp", "C", &m.Everywhere},
                                           {16, "Rotating", "mA", &m.Rotating},
                                           {27, "Third", "V", &m.Third}};
  const auto shown = static_cast<std::size_t>(std::clamp(channelCount, 1, 3));
  chart.Plot(std::vector<MissionChannel>(all.begin(), all.begin() + static_cast<long>(shown)),
             along, MissionChart::Change::SameFrames);

  auto wheel = [viewport](QPointF at, int notches) {
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  const QPointF centre = QRectF(viewport->rect()).center();
  struct Row {
    const char* name;
    Figures figures;
  };
  std::vector<Row> rows;
  for (MissionAxis axis :
       {MissionAxis::ReceiveTime, MissionAxis::FrameNumber, MissionAxis::BusTime}) {
    const char* names[] = {"archive order", "receive time", "BusTime"};
    const char* name = names[static_cast<int>(axis)];
    double ms = time([&] { chart.SetAxis(axis); });
    std::printf("switch to %-14s %8.2f ms\n", name, ms);
    const Figures zoomIn = timeSteps([&](int) { wheel(centre, 1); }, 40);
    const Figures zoomOut = timeSteps([&](int) { wheel(centre, -1); }, 40);
    wheel(centre, 8);
    QPointF at = centre;
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    at += QPointF(5, 0);
    mouse(QEvent::MouseMove, at, Qt::LeftButton);
    const Figures pan = timeSteps(
        [&](int i) {
          at += QPointF(i % 20 < 10 ? -25 : 25, 0);
          mouse(QEvent::MouseMove, at, Qt::LeftButton);
        },
        40);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    chart.ResetView();
    static std::vector<std::string> labels;
    labels.push_back(std::string("zoom in, ") + name);
    rows.push_back({labels.back().c_str(), zoomIn});
    labels.push_back(std::string("zoom out, ") + name);
    rows.push_back({labels.back().c_str(), zoomOut});
    labels.push_back(std::string("drag pan, ") + name);
    rows.push_back({labels.back().c_str(), pan});
  }

  std::printf("of which repaint: median %.2f ms\n", Median(paintMs));
  std::printf("%d frames; first plot (1 channel) %.1f ms; steps with %zu channel(s)\n", frames,
              firstPlot, shown);
  std::printf("%-28s %10s %10s %10s\n", "step", "median ms", "slowest ms", "median CPU");
  rows.insert(rows.begin(), {"plot another channel", another});
  for (const Row& r : rows) {
    std::printf("%-28s %10.2f %10.2f %10.2f\n", r.name, r.figures.median, r.figures.slowest,
                r.figures.cpuMedian);
  }
  return 0;
}
