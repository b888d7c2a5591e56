#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <optional>

#include "ui/document/shown_passes.h"

namespace kestrovan::ui {

// The pass table as the Passes window shows it: one row per pass, the
// columns of the batch decoder's pass table. Qt::DisplayRole is the text,
// Qt::UserRole the value it sorts by (numbers as numbers, times as seconds).
class PassTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // The passes of another document, or of the same one read again.
  void SetPasses(ShownPasses passes);
  const ShownPasses& Passes() const { return passes_; }
  const ShownPass& PassAt(int row) const {
    return passes_.Passes.at(static_cast<std::size_t>(row));
  }

  // The pass of the frame the main window shows: its row is tinted (none:
  // no row).
  void MarkPass(std::optional<PassIdentity> pass);
  std::optional<int> MarkedRow() const { return marked_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The column of the station, which the station filter looks at.
  static int StationColumn();
  static int WorstLevelColumn();

 private:
  ShownPasses passes_;
  std::optional<int> marked_;
};

// The passes of one station, or of all; sorted by any column.
class PassStationFilter final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit PassStationFilter(QObject* parent = nullptr);

  // Nothing: every station's passes.
  void SetStation(std::optional<QString> station);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::optional<QString> station_;
};

}  // namespace kestrovan::ui
