// limits-window ARCHIVE LIMITS: the main window on a mission archive with
// limits, offscreen, and what they cost: opening the archive (every frame
// judged once, for the frame shown and for F8), then F8 and Shift+F8 (each
// with its repaint), and the peak memory.
// scripts/bench.py --limits-only --limits-archive N runs it on a generated archive.
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::CpuOf;
using kestrovan::bench::Median;

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc != 3) {
    std::fprintf(stderr, "usage: limits-window ARCHIVE LIMITS\n");
    return 2;
  }
  kestrovan::bench::BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.UseLimitsFile(argv[2]);
  form.repaint();
  const double open = CpuOf([&] {
    form.OpenLog(argv[1]);
    form.repaint();
  });
  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  auto* next = form.findChild<QAction*>(QStringLiteral("MenuNextViolation"));
  auto* previous = form.findChild<QAction*>(QStringLiteral("MenuPreviousViolation"));
  // F8 from the start, then Shift+F8 back from the end: the longest scans
  // are those between far-apart violations.
  std::vector<double> forward;
  int last = 0;
  for (int i = 0; i < 50 && bar->value() != last; ++i) {
    last = bar->value();
    forward.push_back(CpuOf([&] {
      next->trigger();
      form.repaint();
    }));
  }
  bar->setValue(bar->maximum());
  std::vector<double> backward;
  last = 0;
  for (int i = 0; i < 50 && bar->value() != last; ++i) {
    last = bar->value();
    backward.push_back(CpuOf([&] {
      previous->trigger();
      form.repaint();
    }));
  }
  // From the first frame when no frame is beyond: the whole archive scanned.
  bar->setValue(1);
  const double whole = CpuOf([&] { previous->trigger(); });
  std::printf("%d frames\n", bar->maximum());
  std::printf("%-40s %8.1f ms CPU\n", "open, every frame judged", open);
  std::printf("%-40s %8.2f ms CPU (median of %zu, max %.2f)\n", "F8 with repaint", Median(forward),
              forward.size(),
              forward.empty() ? 0.0 : *std::max_element(forward.begin(), forward.end()));
  std::printf("%-40s %8.2f ms CPU (median of %zu, max %.2f)\n", "Shift+F8 with repaint",
              Median(backward), backward.size(),
              backward.empty() ? 0.0 : *std::max_element(backward.begin(), backward.end()));
  std::printf("%-40s %8.2f ms CPU\n", "Shift+F8 from frame 1 (nothing before)", whole);
  return 0;
}
