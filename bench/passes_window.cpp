// passes-window ARCHIVE: the Passes window over a mission archive, offscreen,
// and what its work costs: View > Passes opened (the pass table read and
// shown), a station filter applied, and a double-click on a pass (its first
// frame shown, the chart zoomed to it), each with its repaint.
// scripts/bench.py --mission runs it on a generated archive.
#include "ui/passes/passes_window.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <cstdio>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::ThreadCpuMilliseconds;

template <typename Step>
double CpuOf(Step&& step) {
  const double start = ThreadCpuMilliseconds();
  step();
  return ThreadCpuMilliseconds() - start;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  if (argc != 2) {
    std::fprintf(stderr, "usage: passes-window ARCHIVE\n");
    return 2;
  }
  kestrovan::bench::BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.OpenLog(argv[1]);
  form.repaint();

  kestrovan::ui::PassesWindow* passes = nullptr;
  const double open = CpuOf([&] {
    form.ShowPasses();
    passes = form.Passes();
    passes->repaint();
  });
  QTableView* table = passes->Table();
  const int all = table->model()->rowCount();
  QComboBox* stations = passes->StationFilter();
  const double filter = CpuOf([&] {
    stations->setCurrentIndex(stations->count() > 1 ? 1 : 0);
    passes->repaint();
  });
  const int filtered = table->model()->rowCount();
  const double choose = CpuOf([&] {
    emit table->doubleClicked(table->model()->index(filtered / 2, 1));
    form.repaint();
  });

  std::printf("%d passes of %d stations\n", all, stations->count() - 1);
  std::printf("%-36s %8.1f ms CPU\n", "View > Passes opened and shown", open);
  std::printf("%-36s %8.1f ms CPU (%d passes left)\n", "one station's passes", filter, filtered);
  std::printf("%-36s %8.1f ms CPU\n", "double-click: frame and chart", choose);
  return 0;
}
