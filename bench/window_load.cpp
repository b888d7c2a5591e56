// window-load: opens one log in the main window, offscreen, and prints what
// the window shows; scripts/bench.py measures its time and peak memory.
//
// window-load --time LOG EMPTY_LOG: the CPU time from Open to the chart drawn,
// for LOG and for a log without frames, best of five runs each.
//
// window-load --follow LOG SECONDS: opens LOG and follows it (Settings >
// Follow Log is on at start) for SECONDS, then ends; scripts/bench-follow.py
// grows the log meanwhile.
#include <time.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::BenchPlatform;
using kestrovan::bench::ThreadCpuMilliseconds;

// Open, run and paint the whole window once; the best of five fresh windows.
double OpenToDrawnMilliseconds(const char* log) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    BenchPlatform platform;
    kestrovan::ui::Form1 form(platform);
    form.show();
    form.repaint();
    const double start = ThreadCpuMilliseconds();
    form.OpenLog(log);
    form.repaint();
    best = std::min(best, ThreadCpuMilliseconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc == 4 && std::strcmp(argv[1], "--time") == 0) {
    const double full = OpenToDrawnMilliseconds(argv[2]);
    const double empty = OpenToDrawnMilliseconds(argv[3]);
    std::printf("%.1f ms CPU, %.1f ms for a log without frames: %.1f ms beyond it\n", full, empty,
                full - empty);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--follow") == 0) {
    BenchPlatform platform;
    kestrovan::ui::Form1 form(platform);
    form.show();
    form.OpenLog(argv[2]);
    QTimer::singleShot(std::atoi(argv[3]) * 1000, &app, &QApplication::quit);
    return QApplication::exec();
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: window-load LOG | window-load --time LOG EMPTY_LOG | "
                 "window-load --follow LOG SECONDS\n");
    return 2;
  }
  BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.OpenLog(argv[1]);
  std::printf("%d frames; status: %s\n", form.Log().Telemetry().FrameCount,
              qPrintable(form.findChild<QLineEdit*>(QStringLiteral("Text4"))->text()));
  return 0;
}
