/*
 * Runs the Passes window. The constructor stacks PassTableModel under PassStationFilter in the
 * table view and wires up the station box, the double-click, the selection and the two buttons.
 * Refresh rebuilds the passes from the shown document and the limits, refills the station box and
 * hands the new passes to an open Compare window. Selected rows are proxy rows, mapped back to
 * source rows before passes are looked up in the model. The Compare window is made on first use,
 * and its frame clicks are forwarded as PassChosen.
 */
#include "ui/passes/passes_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "ui/export/export_file.h"
#include "ui/passes/compare_window.h"
#include "ui/passes/pass_comparison.h"
#include "ui/passes/pass_table_model.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/platform.h"
#include "ui/widgets/window_placement.h"

namespace kestrovan::ui {

PassesWindow::PassesWindow(QWidget* mainWindow, Platform& platform,
                           std::function<ShownDocument&()> shownDocument)
    : QWidget(mainWindow, Qt::Window),
      platform_(platform),
      shown_(std::move(shownDocument)),
      model_(new PassTableModel(this)),
      filter_(new PassStationFilter(this)),
      stations_(new QComboBox(this)),
      summary_(new QLabel(this)),
      table_(new QTableView(this)),
      export_(new QPushButton(ExportSelectedPassesTitle() + QStringLiteral("..."), this)),
      compare_(new QPushButton(QStringLiteral("Compare..."), this)) {
  setObjectName(QStringLiteral("PassesWindow"));
  setWindowTitle(PassesWindowTitle());
  setFont(UiFont());

  stations_->setObjectName(QStringLiteral("StationFilter"));
  summary_->setObjectName(QStringLiteral("PassesSummary"));
  table_->setObjectName(QStringLiteral("PassTable"));
  export_->setObjectName(QStringLiteral("ExportSelectedPasses"));
  compare_->setObjectName(QStringLiteral("ComparePasses"));

  filter_->setSourceModel(model_);
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(0, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Station:"), this));
  top->addWidget(stations_);
  top->addWidget(summary_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(compare_);
  bottom->addWidget(export_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addLayout(bottom);
  resize(760, 480);

  connect(stations_, &QComboBox::currentIndexChanged, this, &PassesWindow::FilterByStation);
  connect(table_, &QTableView::doubleClicked, this, &PassesWindow::ChoosePass);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PassesWindow::ShowSelection);
  connect(export_, &QPushButton::clicked, this, &PassesWindow::ExportSelected);
  connect(compare_, &QPushButton::clicked, this, &PassesWindow::CompareSelected);
  // Sets the buttons' first state: nothing is selected yet, so both start disabled.
  ShowSelection();
}

void PassesWindow::Refresh() {
  // limits_ is passed in here, which is why limits from JudgeBy reach the table only from this
  // call on.
  ShownPasses passes = PassesOf(shown_(), limits_);
  // The station chosen stays chosen while it has passes.
  const QString chosen =
      stations_->currentIndex() > 0 ? stations_->currentData().toString() : QString();
  const bool anyChosen = stations_->currentIndex() > 0;
  summary_->setText(PassesSummaryText(static_cast<int>(passes.Passes.size()),
                                      static_cast<int>(passes.Stations.size()), passes.ByBusTime,
                                      passes.FramesWithoutTime));
  {
    // Clearing and refilling the box changes its index; blocking signals keeps FilterByStation
    // from running on a half-built list, so it is called once below instead.
    const QSignalBlocker quiet(stations_);
    stations_->clear();
    stations_->addItem(AllStationsText());
    for (const QString& station : passes.Stations) {
      // The item data is the raw station, empty for an unnamed one, so the filter can match
      // Qt::UserRole exactly.
      stations_->addItem(station.isEmpty() ? UnnamedStationText() : station, station);
    }
    const int again = anyChosen ? stations_->findData(chosen) : -1;
    // A station no longer present gives -1 from findData, which falls back to entry 0, all
    // stations.
    stations_->setCurrentIndex(std::max(again, 0));
  }
  model_->SetPasses(std::move(passes));
  FilterByStation(stations_->currentIndex());
  // The compared passes are found again in the same data.
  if (comparison_ != nullptr && comparison_->isVisible()) comparison_->Refresh(model_->Passes());
}

void PassesWindow::MarkPassOf(int n) {
  const std::vector<ShownPass>& passes = model_->Passes().Passes;
  const auto holds = [n](const ShownPass& pass) {
    // binary_search needs each pass's Numbers in ascending order; when two stations heard the same
    // frame, the first pass in the list holding n wins.
    return std::binary_search(pass.Numbers.begin(), pass.Numbers.end(), n);
  };
  const auto found = std::find_if(passes.begin(), passes.end(), holds);
  model_->MarkPass(found != passes.end() ? std::optional<PassIdentity>(found->Identity)
                                         : std::nullopt);
}

void PassesWindow::JudgeBy(std::shared_ptr<const kestrovan::LimitSet> limits) {
  limits_ = std::move(limits);
  // The table's levels wait for the next Refresh, but an existing Compare window gets the limits
  // at once.
  if (comparison_ != nullptr) comparison_->JudgeBy(limits_);
}

void PassesWindow::FilterByStation(int entry) {
  filter_->SetStation(entry > 0 ? std::optional<QString>(stations_->itemData(entry).toString())
                                : std::nullopt);
  // Filtering can hide selected rows, so the buttons are checked again.
  ShowSelection();
}

void PassesWindow::ChoosePass(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The index comes from the proxy and must be mapped back to the model's row before PassAt.
  const ShownPass& pass = model_->PassAt(filter_->mapToSource(index).row());
  if (pass.Numbers.empty()) return;
  // First is used only when positive; otherwise the first frame number stands in, and low and high
  // are the front and back of Numbers.
  emit PassChosen(pass.First > 0 ? pass.First : pass.Numbers.front(), pass.Numbers.front(),
                  pass.Numbers.back());
}

std::vector<const ShownPass*> PassesWindow::SelectedPasses() const {
  std::vector<const ShownPass*> passes;
  for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
    // These are pointers into the model's passes, valid only until the next SetPasses.
    passes.push_back(&model_->PassAt(filter_->mapToSource(row).row()));
  }
  return passes;
}

void PassesWindow::ShowSelection() {
  export_->setEnabled(table_->selectionModel()->hasSelection());
  const auto selected = static_cast<int>(table_->selectionModel()->selectedRows().size());
  // Outside 2..kMostComparedPasses the button is off, and its tooltip shows the hint.
  compare_->setEnabled(selected >= 2 && selected <= kMostComparedPasses);
  compare_->setToolTip(compare_->isEnabled() ? QString() : ComparePassesHint(kMostComparedPasses));
}

CompareWindow* PassesWindow::CompareSelected() {
  const std::vector<const ShownPass*> selected = SelectedPasses();
  if (selected.size() < 2 || selected.size() > static_cast<std::size_t>(kMostComparedPasses))
    return nullptr;
  // In order of AOS whatever the table's sort: the legend reads down the passes in time.
  std::vector<ShownPass> passes;
  // Copies rather than pointers, since the next Refresh replaces the model's passes.
  for (const ShownPass* pass : selected) passes.push_back(*pass);
  std::stable_sort(passes.begin(), passes.end(), [](const ShownPass& a, const ShownPass& b) {
    // A missing AOS compares lower than any AOS, so passes found by BusTime come first; equal AOS
    // fall back to the first frame.
    return a.Row.Aos != b.Row.Aos ? a.Row.Aos < b.Row.Aos : a.First < b.First;
  });
  if (comparison_ == nullptr) {
    comparison_ = new CompareWindow(this, platform_, shown_);
    // Signal to signal: a point clicked in the Compare chart reaches the main window as
    // PassChosen.
    connect(comparison_, &CompareWindow::FrameChosen, this, &PassesWindow::PassChosen);
    PlaceBeside(comparison_, this);
  }
  // The limits are handed over on each call, before Compare, so the window always holds the
  // current ones.
  comparison_->JudgeBy(limits_);
  std::vector<int> channels = chartChannels_ ? chartChannels_() : std::vector<int>{};
  // With no chart channels known, channel 0 is compared.
  if (channels.empty()) channels.push_back(0);
  comparison_->Compare(std::move(passes), channels);
  comparison_->show();
  comparison_->raise();
  comparison_->activateWindow();
  return comparison_;
}

QString PassesWindow::ExportSelected() {
  const std::vector<const ShownPass*> passes = SelectedPasses();
  if (passes.empty()) return QString();
  ShownDocument& shown = shown_();
  const QString title = ExportSelectedPassesTitle();
  const QString path =
      platform_.ChooseSaveFile(this, title, shown.ExportPath(QStringLiteral("-passes-frames.csv")),
                               QStringLiteral("CSV Files (*.csv)"), nullptr);
  // An empty result means the dialog was cancelled; it is also returned when nothing is selected.
  if (path.isEmpty()) return QString();
  // A frame two selected passes share (two stations heard it) is written once,
  // every frame in the document's order.
  std::set<int> numbers;
  for (const ShownPass* pass : passes) numbers.insert(pass->Numbers.begin(), pass->Numbers.end());
  return WriteExport(this, platform_, title, path,
                     shown.FramesCsvOf(std::vector<int>(numbers.begin(), numbers.end())));
}

}  // namespace kestrovan::ui
