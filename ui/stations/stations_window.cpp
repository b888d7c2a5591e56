/*
 * Lists each station of the shown document in a table with its pass, frame and only-here counts,
 * and lets the user limit the shown frames to the checked stations. Refresh recomputes coverage_
 * from the document, and ShowRows rebuilds the rows from it. ShowChecked and ShowAll build a
 * StationChoice, and Choose hands it to the document, rebuilds the rows and emits StationsChosen.
 * The document is fetched through shown_ on each call rather than kept, and the button states
 * follow every check change through ShowCheckState.
 */
#include "ui/stations/stations_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "ui/texts/window_texts.h"
#include "ui/widgets/house_style.h"

namespace kestrovan::ui {

namespace {

// The table's columns, in order.
const char* const kColumnTitles[StationsWindow::kColumnCount] = {"Station", "Passes", "Frames",
                                                                 "Only this station"};

// A count that sorts as a number.
QTableWidgetItem* CountItem(std::uint64_t count) {
  auto* item = new QTableWidgetItem;
  // Storing the count as a number, not as text, makes sorting numeric, so 10 sorts after 9 rather
  // than after 1.
  item->setData(Qt::DisplayRole, static_cast<qulonglong>(count));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // No editable or checkable flag: only the station column carries a box.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

StationsWindow::StationsWindow(QWidget* mainWindow, std::function<ShownDocument&()> shownDocument,
                               int framesWorthANote)
    : QWidget(mainWindow, Qt::Window),
      shown_(std::move(shownDocument)),
      framesWorthANote_(framesWorthANote),
      table_(new QTableWidget(0, kColumnCount, this)),
      summary_(new QLabel(this)),
      showChecked_(new QPushButton(ShowCheckedStationsText(), this)),
      showAll_(new QPushButton(ShowAllStationsText(), this)) {
  setObjectName(QStringLiteral("StationsWindow"));
  setWindowTitle(StationsWindowTitle());
  setFont(UiFont());
  table_->setObjectName(QStringLiteral("StationTable"));
  summary_->setObjectName(QStringLiteral("StationsSummary"));
  showChecked_->setObjectName(QStringLiteral("ShowCheckedStations"));
  showAll_->setObjectName(QStringLiteral("ShowAllStations"));

  QStringList titles;
  for (const char* title : kColumnTitles) titles << QLatin1String(title);
  table_->setHorizontalHeaderLabels(titles);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  // By station until the user sorts otherwise.
  table_->horizontalHeader()->setSortIndicator(kStation, Qt::AscendingOrder);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(showAll_);
  buttons->addWidget(showChecked_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  resize(480, 280);

  connect(showChecked_, &QPushButton::clicked, this, &StationsWindow::ShowChecked);
  connect(showAll_, &QPushButton::clicked, this, &StationsWindow::ShowAll);
  // itemChanged fires on each box the user toggles and keeps the buttons current. ShowRows blocks
  // it while it fills the table.
  connect(table_, &QTableWidget::itemChanged, this, &StationsWindow::ShowCheckState);
}

void StationsWindow::SayWorking(const QString& what) {
  // Only large documents on a visible window get the note. At the default of 250000, a document of
  // 250000 frames gets none and one of 250001 does.
  if (shown_().FrameCount() <= framesWorthANote_ || !isVisible()) return;
  summary_->setText(what);
  // Painted now: the reading that follows holds the event loop.
  summary_->repaint();
}

void StationsWindow::Refresh() {
  SayWorking(StationsCountingText(shown_().FrameCount()));
  // Coverage is counted only here. Choose keeps it, because choosing stations changes which frames
  // are shown, not which stations there are.
  coverage_ = CoverageOf(shown_());
  ShowRows();
}

void StationsWindow::ShowRows() {
  ShownDocument& shown = shown_();
  const StationChoice choice = shown.ShownStations();
  const bool chooses = shown.ChoosesStations();
  {
    // Blocking signals keeps each setItem and setCheckState from calling ShowCheckState halfway
    // through the build. Sorting is off while filling, since a sorted table would move a row once
    // its station cell is set, and the next setItem on the same index would land on another
    // station.
    const QSignalBlocker quiet(table_);
    table_->setSortingEnabled(false);
    table_->setRowCount(static_cast<int>(coverage_.Stations.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
      const StationCoverageRow& station = coverage_.Stations[static_cast<std::size_t>(row)];
      auto* name = new QTableWidgetItem(StationDisplayName(station.Station));
      // The name as the document knows it, whatever the row's place after a sort.
      name->setData(Qt::UserRole, QString::fromStdString(station.Station));
      // When the document does not choose stations, the box is neither enabled nor checkable, but
      // its state still mirrors the choice.
      name->setFlags(Qt::ItemIsSelectable |
                     (chooses ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags));
      name->setCheckState(choice.Shows(station.Station) ? Qt::Checked : Qt::Unchecked);
      if (!chooses) name->setToolTip(StationsOfALogText());
      table_->setItem(row, kStation, name);
      table_->setItem(row, kPasses, CountItem(station.Passes));
      table_->setItem(row, kFrames, CountItem(station.Frames));
      table_->setItem(row, kOnlyHere, CountItem(station.OnlyHere));
    }
    // Turning sorting back on sorts by the current indicator: by station ascending until the user
    // clicks another header.
    table_->setSortingEnabled(true);
  }
  summary_->setText(StationsSummaryText(static_cast<int>(coverage_.Stations.size()),
                                        coverage_.Frames, choice.All(), shown.FrameCount()));
  // Signals were blocked during the build, so the buttons are brought up to date here.
  ShowCheckState();
}

std::vector<std::string> StationsWindow::CheckedStations() const {
  // Names come from UserRole rather than the shown text, so a "(no station)" row maps back to the
  // empty name the document uses.
  std::set<std::string> rows;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* name = table_->item(row, kStation);
    if (name != nullptr && name->checkState() == Qt::Checked) {
      rows.insert(name->data(Qt::UserRole).toString().toStdString());
    }
  }
  // In the document's order, whatever the table's sort.
  std::vector<std::string> checked;
  // The stations are walked in coverage order, and a name counts only if it was checked.
  for (const StationCoverageRow& station : coverage_.Stations) {
    if (rows.count(station.Station) != 0) checked.push_back(station.Station);
  }
  return checked;
}

bool StationsWindow::HasUnappliedChecks() const {
  const StationChoice choice = shown_().ShownStations();
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* name = table_->item(row, kStation);
    if (name == nullptr) continue;
    const bool shown = choice.Shows(name->data(Qt::UserRole).toString().toStdString());
    // Any row whose box differs from the choice counts. With every frame shown, clearing one box
    // makes this true.
    if ((name->checkState() == Qt::Checked) != shown) return true;
  }
  return false;
}

void StationsWindow::ShowCheckState() {
  const bool chooses = shown_().ChoosesStations();
  const std::vector<std::string> checked = CheckedStations();
  // Nothing checked would show no frame at all.
  showChecked_->setEnabled(chooses && !checked.empty());
  // Show All is enabled only while a choice is in force, that is, when not every station is shown.
  showAll_->setEnabled(chooses && !shown_().ShownStations().All());
}

void StationsWindow::ShowChecked() {
  StationChoice choice;
  // Of records how many stations there are, so the choice can say "2 of 5".
  choice.Of = static_cast<int>(coverage_.Stations.size());
  choice.Chosen = CheckedStations();
  // Nothing checked would show no frame at all.
  if (choice.Chosen.empty()) return;
  // Every station checked is every frame: no choice in force.
  if (choice.Chosen.size() == coverage_.Stations.size()) choice.Chosen.clear();
  Choose(choice);
}

void StationsWindow::ShowAll() {
  Choose(StationChoice{});
}

void StationsWindow::Choose(const StationChoice& choice) {
  ShownDocument& shown = shown_();
  // For a log the call does nothing: the document is not touched, the rows are not rebuilt and no
  // signal is sent.
  if (!shown.ChoosesStations()) return;
  SayWorking(StationsChoosingText(shown.FrameCount()));
  shown.ShowStations(choice);
  // The coverage is the same whatever is shown: only the boxes and the summary change.
  ShowRows();
  // Emitted after the rows match the new choice, so listeners see a table that is already up to
  // date.
  emit StationsChosen();
}

}  // namespace kestrovan::ui
