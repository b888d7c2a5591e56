// stations-window ARCHIVE: the Stations window over a mission archive,
// offscreen, and what its work costs: View > Stations opened (every
// station's passes, frames and frames only it received), one station's
// frames chosen for the main window (its order, frame and chart), and every
// station's frames given back, each with its repaint.
// scripts/bench.py --mission runs it on a generated archive.
#include "ui/stations/stations_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>

#include "bench/bench_input.h"
#include "bench/bench_platform.h"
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
    std::fprintf(stderr, "usage: stations-window ARCHIVE\n");
    return 2;
  }
  kestrovan::bench::BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.OpenLog(argv[1]);
  form.repaint();

  kestrovan::ui::StationsWindow* stations = nullptr;
  const double open = CpuOf([&] {
    form.ShowStations();
    stations = form.Stations();
    stations->repaint();
  });
  QTableWidget* table = stations->Table();
  const int count = table->rowCount();
  for (int row = 1; row < count; ++row) {
    table->item(row, kestrovan::ui::StationsWindow::kStation)->setCheckState(Qt::Unchecked);
  }
  const double one = CpuOf([&] {
    stations->ShowChecked();
    form.repaint();
  });
  const QString counter = form.findChild<QLineEdit*>(QStringLiteral("Text2"))->text();
  const double all = CpuOf([&] {
    stations->ShowAll();
    form.repaint();
  });

  std::printf("%d stations\n", count);
  std::printf("%-36s %8.1f ms CPU\n", "View > Stations opened and shown", open);
  std::printf("%-36s %8.1f ms CPU (counter %s)\n", "one station's frames shown", one,
              counter.toUtf8().constData());
  std::printf("%-36s %8.1f ms CPU\n", "every station's frames again", all);
  return 0;
}
