// archive-window ARCHIVE: the main window on a mission archive, offscreen,
// and what its work costs: opening the archive with the default chart drawn,
// plotting another channel, then with four channels plotted wheel zoom and
// drag pan steps of the chart along each of its axes, and steps to the next
// frame (each with its repaint); and the peak memory (with four channels
// plotted, and above the empty window). Each step is timed in CPU of the
// window's thread (what the work costs) and on the wall clock (what the user
// waits, at the mercy of the machine's other load).
// scripts/bench.py --mission runs it on a generated archive.
//
// archive-window ARCHIVE DECODER LOG...: then also each LOG imported into
// the archive by DECODER (another program, as another station's import) while
// the window goes on, and how long after the importer ended (its commit came
// just before) the window counts the log's frames.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/chart/channel_chart.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::BenchPlatform;
using kestrovan::bench::CpuOf;
using kestrovan::bench::Median;

// Steps of one kind, each in CPU and wall milliseconds.
struct Steps {
  std::vector<double> Cpu;
  std::vector<double> Wall;

  template <typename Step>
  void Time(Step&& step) {
    QElapsedTimer wall;
    wall.start();
    Cpu.push_back(CpuOf(step));
    Wall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
  }
  void Print(const std::string& name) const {
    std::printf("%-38s %8.2f %8.2f %8.2f %8.2f\n", name.c_str(), Median(Cpu),
                *std::max_element(Cpu.begin(), Cpu.end()), Median(Wall),
                *std::max_element(Wall.begin(), Wall.end()));
  }
};

// A line of the process's memory status ("VmHWM:" the peak resident memory
// so far, "VmRSS:" that now), in MB.
double StatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024;
  }
  return 0;
}
double PeakMegabytes() {
  return StatusMegabytes("VmHWM:");
}
double ResidentMegabytes() {
  return StatusMegabytes("VmRSS:");
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc < 2 || argc == 3) {
    std::fprintf(stderr, "usage: archive-window ARCHIVE [DECODER LOG...]\n");
    return 2;
  }
  BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.repaint();
  const double emptyWindow = PeakMegabytes();
  const double emptyResident = ResidentMegabytes();

  const double open = CpuOf([&] {
    form.OpenLog(argv[1]);
    form.repaint();
  });
  const double another = CpuOf([&] {
    form.SelectChannel(16);
    form.repaint();
  });
  // The heaviest chart: four channels, two of them in every frame.
  const double four = CpuOf([&] {
    for (int channel : {0, 25, 27}) form.ToggleChartChannel(channel);
    form.repaint();
  });

  const double peakFour = PeakMegabytes();
  const double residentFour = ResidentMegabytes();
  auto* chart = form.findChild<kestrovan::ui::ChannelChart*>(QStringLiteral("MSChart1"));
  QWidget* viewport = chart->viewport();
  auto wheel = [viewport](QPointF at, int notches) {
    kestrovan::bench::Wheel(viewport, at, notches);
  };
  auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    kestrovan::bench::Mouse(viewport, type, at, buttons);
  };
  const QPointF centre = QRectF(viewport->rect()).center();
  struct Row {
    std::string Name;
    Steps Figures;
  };
  std::vector<Row> rows;
  using kestrovan::ui::ChartAxis;
  const std::pair<ChartAxis, const char*> axes[] = {{ChartAxis::ReceiveTime, "receive time"},
                                                    {ChartAxis::Frames, "archive order"},
                                                    {ChartAxis::BusTime, "BusTime"}};
  for (const auto& [axis, name] : axes) {
    chart->SetAxis(axis);
    chart->ResetView();
    form.repaint();
    // In from the whole archive to a few passes, and out again.
    Steps zoom;
    for (int i = 0; i < 30; ++i) {
      zoom.Time([&] {
        wheel(centre, i < 15 ? 1 : -1);
        viewport->repaint();
      });
    }
    // Panned back and forth a few notches in, hundreds of passes in view.
    wheel(centre, 4);
    QPointF at = centre;
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    at += QPointF(5, 0);
    mouse(QEvent::MouseMove, at, Qt::LeftButton);
    Steps pan;
    for (int i = 0; i < 30; ++i) {
      pan.Time([&] {
        at += QPointF(i % 20 < 10 ? -25 : 25, 0);
        mouse(QEvent::MouseMove, at, Qt::LeftButton);
        viewport->repaint();
      });
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    rows.push_back({std::string("wheel zoom step, ") + name, zoom});
    rows.push_back({std::string("drag pan step, ") + name, pan});
  }
  chart->SetAxis(ChartAxis::ReceiveTime);
  chart->ResetView();

  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  Steps step;
  for (int i = 0; i < 50; ++i) {
    step.Time([&] {
      bar->setValue(bar->value() + 1);
      form.repaint();
    });
  }
  rows.push_back({"step to the next frame", step});

  std::printf("%d frames\n", bar->maximum());
  std::printf("%-38s %8.1f ms CPU\n", "open with the default chart drawn", open);
  std::printf("%-38s %8.1f ms CPU\n", "plot another channel", another);
  std::printf("%-38s %8.1f ms CPU\n", "add three channels (four plotted)", four);
  std::printf("%-38s %8s %8s %8s %8s\n", "four channels, ms (target: under 16)", "CPU med",
              "CPU max", "wall med", "wall max");
  for (const Row& row : rows) row.Figures.Print(row.Name);
  std::printf("%-38s %8.1f MB\n", "peak resident memory", PeakMegabytes());
  std::printf("%-38s %8.1f MB\n", "four plotted, peak above the empty window",
              peakFour - emptyWindow);
  std::printf("%-38s %8.1f MB\n", "four plotted, resident above the empty",
              residentFour - emptyResident);
  std::printf("%-38s %8.1f MB\n", "after every axis, above the empty window",
              PeakMegabytes() - emptyWindow);

  // The event loop for a few milliseconds, the thread asleep between events.
  auto runEventsAWhile = [] {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  };
  std::vector<double> seen;
  for (int i = 3; i < argc; ++i) {
    const int before = bar->maximum();
    QProcess import;
    import.start(QString::fromLocal8Bit(argv[2]),
                 {QStringLiteral("--archive"), QString::fromLocal8Bit(argv[1]),
                  QStringLiteral("--no-report"), QString::fromLocal8Bit(argv[i])});
    QElapsedTimer wall;
    // The window goes on looking while the importer works: a commit may
    // be seen before the importer has ended (0 ms).
    while (import.state() != QProcess::NotRunning && bar->maximum() == before) {
      runEventsAWhile();
    }
    wall.start();
    while (bar->maximum() == before && wall.elapsed() < 10000) runEventsAWhile();
    import.waitForFinished(-1);
    seen.push_back(bar->maximum() == before ? 10000.0 : static_cast<double>(wall.elapsed()));
  }
  if (!seen.empty()) {
    std::printf("%-38s %8.1f %8.1f ms (median, max of %zu; target under 1000)\n",
                "another import's frames seen after it", Median(seen),
                *std::max_element(seen.begin(), seen.end()), seen.size());
  }
  return 0;
}
