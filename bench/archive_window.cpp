// archive-window ARCHIVE: the main window on a mission archive, offscreen,
// and what its work costs: opening the archive with the default chart drawn,
// plotting another channel, a wheel zoom and a drag pan of the chart, and a
// step to the next frame (each with its repaint), and the peak memory (with
// four channels plotted, and above the empty window).
// scripts/bench.py --mission runs it on a generated archive.
#include <time.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::BenchPlatform;
using kestrovan::bench::ThreadCpuMilliseconds;

template <typename Step>
double CpuOf(Step&& step) {
  const double start = ThreadCpuMilliseconds();
  step();
  return ThreadCpuMilliseconds() - start;
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The peak resident memory so far, in MB.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc != 2) {
    std::fprintf(stderr, "usage: archive-window ARCHIVE\n");
    return 2;
  }
  BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.repaint();
  const double emptyWindow = PeakMegabytes();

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

  auto* chart = form.findChild<QChartView*>(QStringLiteral("MSChart1"));
  QWidget* viewport = chart->viewport();
  auto wheel = [viewport](QPointF at, int notches) {
    kestrovan::bench::Wheel(viewport, at, notches);
  };
  auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    kestrovan::bench::Mouse(viewport, type, at, buttons);
  };
  const QPointF centre = QRectF(viewport->rect()).center();
  std::vector<double> zoom;
  for (int i = 0; i < 15; ++i) {
    zoom.push_back(CpuOf([&] {
      wheel(centre, 1);
      viewport->repaint();
    }));
  }
  QPointF at = centre;
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  at += QPointF(5, 0);
  mouse(QEvent::MouseMove, at, Qt::LeftButton);
  std::vector<double> pan;
  for (int i = 0; i < 30; ++i) {
    pan.push_back(CpuOf([&] {
      at += QPointF(i % 20 < 10 ? -25 : 25, 0);
      mouse(QEvent::MouseMove, at, Qt::LeftButton);
      viewport->repaint();
    }));
  }
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);

  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  std::vector<double> step;
  for (int i = 0; i < 50; ++i) {
    step.push_back(CpuOf([&] {
      bar->setValue(bar->value() + 1);
      form.repaint();
    }));
  }

  std::printf("%d frames\n", bar->maximum());
  std::printf("%-36s %8.1f ms CPU\n", "open with the default chart drawn", open);
  std::printf("%-36s %8.1f ms CPU\n", "plot another channel", another);
  std::printf("%-36s %8.1f ms CPU\n", "add three channels (four plotted)", four);
  std::printf("%-36s %8.2f ms CPU (median)\n", "wheel zoom step", Median(zoom));
  std::printf("%-36s %8.2f ms CPU (median)\n", "drag pan step", Median(pan));
  std::printf("%-36s %8.2f ms CPU (median)\n", "step to the next frame", Median(step));
  std::printf("%-36s %8.1f MB\n", "peak resident memory", PeakMegabytes());
  std::printf("%-36s %8.1f MB\n", "of which above the empty window", PeakMegabytes() - emptyWindow);
  return 0;
}
