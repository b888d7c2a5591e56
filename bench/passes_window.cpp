// passes-window ARCHIVE: the Passes window over a mission archive, offscreen,
// and what its work costs: View > Passes opened (the pass table read and
// shown), a station filter applied, a double-click on a pass (its first
// frame shown, the chart zoomed to it), and ten passes of four channels
// compared (the Compare window opened and drawn, then ten other passes), each
// with its repaint.
// scripts/bench.py --mission runs it on a generated archive.
#include "ui/passes/passes_window.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <cstdio>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
#include "ui/passes/compare_window.h"
#include "ui/widgets/house_style.h"
#include "ui/window/form1.h"

namespace {

using kestrovan::bench::CpuOf;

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

  // Ten passes of every station from `first` on, four channels in the main
  // chart and so in the comparison.
  for (const int k : {1, 2, 3}) form.ToggleChartChannel(k);
  stations->setCurrentIndex(0);
  auto selectTen = [table](int first) {
    table->clearSelection();
    for (int row = first; row < first + 10 && row < table->model()->rowCount(); ++row) {
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  };
  selectTen(all / 3);
  kestrovan::ui::CompareWindow* compare = nullptr;
  const double compareFirst = CpuOf([&] {
    compare = passes->CompareSelected();
    if (compare != nullptr) compare->repaint();
  });
  selectTen(2 * all / 3);
  const double compareAgain = CpuOf([&] {
    compare = passes->CompareSelected();
    if (compare != nullptr) compare->repaint();
  });

  std::printf("%d passes of %d stations\n", all, stations->count() - 1);
  std::printf("%-36s %8.1f ms CPU\n", "View > Passes opened and shown", open);
  std::printf("%-36s %8.1f ms CPU (%d passes left)\n", "one station's passes", filter, filtered);
  std::printf("%-36s %8.1f ms CPU\n", "double-click: frame and chart", choose);
  std::printf("%-36s %8.1f ms CPU (window opened, %zu channels)\n", "10 passes compared",
              compareFirst, compare != nullptr ? compare->ChosenChannels().size() : std::size_t{0});
  std::printf("%-36s %8.1f ms CPU\n", "10 other passes compared", compareAgain);
  return 0;
}
