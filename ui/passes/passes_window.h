#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "limits/limit_set.h"
#include "ui/document/shown_document.h"
#include "ui/document/shown_passes.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kestrovan::ui {

class CompareWindow;
class PassStationFilter;
class PassTableModel;
class Platform;

// View > Passes: the passes of the shown document in a table beside the main
// window, sortable by any column and filtered by station. A double-click on
// a pass asks the main window to show it (PassChosen); Export Selected
// Passes as CSV writes the frames of the selected passes; Compare lays two
// or more selected passes over each other in a Compare window.
class PassesWindow final : public QWidget {
  Q_OBJECT
 public:
  PassesWindow(QWidget* mainWindow, Platform& platform,
               std::function<ShownDocument&()> shownDocument);

  // Reads the shown document's passes again.
  void Refresh();
  // The channels the main window's chart shows: Compare starts with them.
  void SetChartChannels(std::function<std::vector<int>()> channels) {
    chartChannels_ = std::move(channels);
  }
  // The limits in force (null for none), for each pass's worst limit level
  // from the next Refresh on.
  void JudgeBy(std::shared_ptr<const kestrovan::LimitSet> limits);

  // Marks the row of the pass frame n belongs to (the main window shows it).
  void MarkPassOf(int n);

  // The passes selected (all rows' cells or some), in the table's order.
  std::vector<const ShownPass*> SelectedPasses() const;
  // The selected passes' frames, after a Save dialog; the path written or "".
  QString ExportSelected();
  // The selected passes in the Compare window (opened when first asked
  // for); nothing unless 2 to kMostComparedPasses passes are selected.
  CompareWindow* CompareSelected();

  QTableView* Table() const { return table_; }
  QComboBox* StationFilter() const { return stations_; }
  QPushButton* CompareButton() const { return compare_; }
  CompareWindow* Comparison() const { return comparison_; }

 signals:
  // A pass chosen: show frame `first`, and frames `low`..`high` in the chart.
  void PassChosen(int first, int low, int high);

 private:
  void FilterByStation(int entry);
  void ChoosePass(const QModelIndex& index);
  void ShowSelection();

  Platform& platform_;
  std::function<ShownDocument&()> shown_;
  std::shared_ptr<const kestrovan::LimitSet> limits_;
  PassTableModel* model_;
  PassStationFilter* filter_;
  QComboBox* stations_;
  QLabel* summary_;
  QTableView* table_;
  QPushButton* export_;
  QPushButton* compare_;
  CompareWindow* comparison_ = nullptr;
  std::function<std::vector<int>()> chartChannels_;
};

}  // namespace kestrovan::ui
