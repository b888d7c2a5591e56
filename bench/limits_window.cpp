// limits-window ARCHIVE LIMITS [DECODER LOG]: the main window on a mission
// archive with limits, offscreen, and what they cost: opening the archive
// (every frame judged once, for the frame shown and for F8), then F8 and
// Shift+F8 (each with its repaint), and the peak memory. With DECODER and
// LOG, first LOG imported into ARCHIVE by DECODER (`--archive`; its frames
// received after the archive's last ones) while the archive is open: the
// look that finds them, and the levels judged again, of the appended frames
// alone and, as when every frame was judged again, of all.
// scripts/bench.py --limits-only --limits-archive N runs it on a generated archive.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "limits/limits_file.h"
#include "ui/document/archive_document.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::CpuOf;
using kestrovan::bench::Median;

// The levels of an archive that grows by `log`, judged again after the
// window's look finds its frames: of the new frames alone, and of every frame.
int AppendFigures(const char* archive, const char* limitsPath, const char* decoder,
                  const char* log) {
  const kestrovan::LimitsRead read = kestrovan::ReadLimitsFile(kestrovan::BytePath(limitsPath));
  if (!read.Limits) {
    std::fprintf(stderr, "%s\n", read.Error.c_str());
    return 1;
  }
  const auto limits = std::make_shared<const kestrovan::LimitSet>(*read.Limits);
  kestrovan::ui::ArchiveDocument shown;
  if (shown.Open(kestrovan::BytePath(archive))) return 1;
  const double first = CpuOf([&] { shown.LevelsAgainst(limits); });
  const int before = shown.FrameCount();
  QProcess import;
  import.start(QString::fromLocal8Bit(decoder),
               {QStringLiteral("--archive"), QString::fromLocal8Bit(archive),
                QStringLiteral("--no-report"), QString::fromLocal8Bit(log)});
  if (!import.waitForFinished(-1) || import.exitCode() != 0) {
    std::fprintf(stderr, "the import failed: %s\n", import.readAllStandardError().constData());
    return 1;
  }
  const char* found = "no change";
  QObject::connect(&shown, &kestrovan::ui::ShownDocument::FramesAppended,
                   [&found] { found = "frames appended"; });
  QObject::connect(&shown, &kestrovan::ui::ShownDocument::FramesReordered,
                   [&found] { found = "frames reordered"; });
  const double look = CpuOf([&] { shown.LookForNewFrames(); });
  const double appended = CpuOf([&] { shown.LevelsAgainst(limits); });
  kestrovan::ui::ArchiveDocument fresh;
  if (fresh.Open(kestrovan::BytePath(archive))) return 1;
  const double whole = CpuOf([&] { fresh.LevelsAgainst(limits); });
  std::printf("%d frames, then %d appended\n", before, shown.FrameCount() - before);
  std::printf("%-40s %8.1f ms CPU\n", "every frame judged", first);
  std::printf("%-40s %8.1f ms CPU (%s)\n", "the look that finds the new frames", look, found);
  std::printf("%-40s %8.1f ms CPU\n", "judged again: the appended frames", appended);
  std::printf("%-40s %8.1f ms CPU\n", "judged again: every frame", whole);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: limits-window ARCHIVE LIMITS [DECODER LOG]\n");
    return 2;
  }
  // First, while nothing else of this program has the archive open: a file
  // the window opens and closes by another handle (reading what kind of
  // file it is) drops this process's locks on it, and the next import's end
  // makes the window open the archive afresh (every frame judged again).
  if (argc == 5 && AppendFigures(argv[1], argv[2], argv[3], argv[4]) != 0) return 1;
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
