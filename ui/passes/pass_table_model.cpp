/*
 * Feeds the Passes window's table. kColumns gives each column a caption, an alignment and a
 * function that returns either a pass's display text or its sort value, and PassTableModel::data
 * serves these as Qt::DisplayRole and Qt::UserRole. PassStationFilter sits on top: it sorts by
 * Qt::UserRole and hides rows whose raw station differs from the chosen one. The model also keeps
 * one marked row with a tinted background, and that mark is dropped whenever the passes are
 * replaced.
 */
#include "ui/passes/pass_table_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "ui/texts/window_texts.h"
#include "ui/widgets/colours.h"

namespace kestrovan::ui {

namespace {

QString Joined(const std::vector<std::string>& stations) {
  QStringList names;
  for (const std::string& station : stations) names << QString::fromStdString(station);
  return names.join(QStringLiteral(", "));
}

// Hours are not wrapped at 24: 3725 seconds gives "1:02:05" and 90000 gives "25:00:00".
QString DurationText(std::int64_t seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QVariant Time(const std::optional<kestrovan::UtcSeconds>& time, bool sortValue) {
  // A missing time sorts as 0, ahead of every real time in an ascending sort, and shows as an
  // empty cell.
  if (!time) return sortValue ? QVariant(qlonglong{0}) : QVariant(QString());
  return sortValue ? QVariant(qlonglong{*time}) : QVariant(UtcText(*time));
}

QVariant Count(std::uint64_t count, bool sortValue) {
  return sortValue ? QVariant(qulonglong{count}) : QVariant(QString::number(count));
}

// A worst limit level sorts worst first at the header's first click (an
// ascending sort): red, yellow, within, none (no limits).
constexpr std::array<const char*, 3> kWorstFirst = {"red", "yellow", "within"};
QVariant LevelCell(const std::string& level, bool sortValue) {
  if (!sortValue) return QString::fromStdString(level);
  // A level not in the list, such as that of a pass judged with no limits, makes find return end
  // and gets 3, so it sorts last.
  const auto at = std::find(kWorstFirst.begin(), kWorstFirst.end(), level);
  return static_cast<int>(at - kWorstFirst.begin());
}

// The row of the shown frame's pass: a pale blue that stays readable
// under the levels' colours.
const QColor kMarkedPassTint(0xDD, 0xEB, 0xFF);

QVariant LevelLook(const std::string& level, int role) {
  const bool red = level == "red";
  // Only red and yellow get a look; other levels keep the view's default font and colour.
  if (!red && level != "yellow") return {};
  if (role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return VbColor(red ? kLimitRed : kLimitAmber);
}

// One column: its caption and its cell (the text, or the value to sort by).
struct PassColumn {
  const char* Caption;
  bool Words;  // names, left-aligned; numbers and times stand right
  // A plain function pointer: the capture-less lambdas in kColumns convert to it.
  QVariant (*Cell)(const ShownPass& pass, int row, bool sortValue);
};

// The order here fixes the column indices: StationColumn must stay 1, and WorstLevelColumn is the
// last entry. The Pass number is the source row plus one, so it stays with its pass when the proxy
// re-sorts.
const std::array<PassColumn, 11> kColumns = {{
    {"Pass", false, [](const ShownPass&, int row, bool) -> QVariant { return row + 1; }},
    {"Station", true,
     [](const ShownPass& pass, int, bool) -> QVariant {
       return QString::fromStdString(pass.Row.Station);
     }},
    {"AOS (UTC)", false, [](const ShownPass& pass, int, bool s) { return Time(pass.Row.Aos, s); }},
    {"LOS (UTC)", false, [](const ShownPass& pass, int, bool s) { return Time(pass.Row.Los, s); }},
    {"Duration", false,
     [](const ShownPass& pass, int, bool s) -> QVariant {
       return s ? QVariant(qlonglong{pass.Row.DurationSeconds})
                : QVariant(DurationText(pass.Row.DurationSeconds));
     }},
    {"Frames", false, [](const ShownPass& pass, int, bool s) { return Count(pass.Row.Frames, s); }},
    {"Only here", false,
     [](const ShownPass& pass, int, bool s) { return Count(pass.Row.FramesOnlyHere, s); }},
    {"Cut frames", false,
     [](const ShownPass& pass, int, bool s) -> QVariant {
       // An archive keeps whole frames only: it cannot tell.
       if (!pass.Row.CutFrames) return s ? QVariant(qulonglong{0}) : QVariant(QString());
       return Count(*pass.Row.CutFrames, s);
     }},
    {"Gaps over 1 min", false,
     [](const ShownPass& pass, int, bool s) { return Count(pass.Row.GapsOverAMinute, s); }},
    {"Overlapping stations", true,
     [](const ShownPass& pass, int, bool) -> QVariant {
       return Joined(pass.Row.OverlappingStations);
     }},
    {"Worst limit level", true,
     [](const ShownPass& pass, int, bool s) { return LevelCell(pass.Row.WorstLimitLevel, s); }},
}};

}  // namespace

void PassTableModel::SetPasses(ShownPasses passes) {
  beginResetModel();
  passes_ = std::move(passes);
  // Old row indices mean nothing among new passes, so the mark is dropped, and MarkPass must be
  // called again to tint a row.
  marked_.reset();
  endResetModel();
}

void PassTableModel::MarkPass(std::optional<PassIdentity> pass) {
  std::optional<int> row;
  if (pass) {
    for (std::size_t i = 0; i < passes_.Passes.size(); ++i) {
      // The loop does not stop at a match, so if two passes had equal identities the last one
      // would be marked.
      if (passes_.Passes[i].Identity == *pass) row = static_cast<int>(i);
    }
  }
  // An unchanged mark sends no signal.
  if (row == marked_) return;
  const std::optional<int> before = marked_;
  marked_ = row;
  // Both the old and the new row are repainted, so the tint leaves one and reaches the other; an
  // empty entry is skipped.
  for (const std::optional<int>& changed : {before, row}) {
    if (changed) emit dataChanged(index(*changed, 0), index(*changed, columnCount() - 1));
  }
}

int PassTableModel::StationColumn() {
  return 1;
}

int PassTableModel::WorstLevelColumn() {
  return static_cast<int>(kColumns.size()) - 1;
}

int PassTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(passes_.Passes.size());
}

int PassTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

QVariant PassTableModel::data(const QModelIndex& index, int role) const {
  // An index outside the passes or the columns gives an empty value instead of reaching PassAt's
  // at(), which would throw.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const PassColumn& column = kColumns[static_cast<std::size_t>(index.column())];
  const ShownPass& pass = PassAt(index.row());
  switch (role) {
    case Qt::DisplayRole: {
      QVariant text = column.Cell(pass, index.row(), false);
      // A pass of a station nobody named still says whose it is.
      if (index.column() == StationColumn() && text.toString().isEmpty())
        return UnnamedStationText();
      return text;
    }
    // Qt::UserRole keeps the station's raw name, empty for an unnamed station, and that is what
    // the station filter compares against.
    case Qt::UserRole:
      return column.Cell(pass, index.row(), true);
    case Qt::TextAlignmentRole:
      return column.Words ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // The pass of the frame the main window shows.
      return marked_ == index.row() ? QVariant(kMarkedPassTint) : QVariant();
    case Qt::ForegroundRole:
    case Qt::FontRole:
      // A level beyond limits as the value boxes show one: bold, in its colour.
      if (index.column() == WorstLevelColumn()) return LevelLook(pass.Row.WorstLimitLevel, role);
      return {};
    default:
      return {};
  }
}

QVariant PassTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Other roles and vertical headers fall back to the base class.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  return QLatin1String(kColumns[static_cast<std::size_t>(section)].Caption);
}

PassStationFilter::PassStationFilter(QObject* parent) : QSortFilterProxyModel(parent) {
  // Sorting by Qt::UserRole orders numbers and times by value rather than by their text.
  setSortRole(Qt::UserRole);
}

void PassStationFilter::SetStation(std::optional<QString> station) {
  station_ = std::move(station);
  // Re-runs filterAcceptsRow over every source row for the new station.
  invalidateFilter();
}

bool PassStationFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (!station_) return true;
  const QModelIndex cell =
      sourceModel()->index(sourceRow, PassTableModel::StationColumn(), sourceParent);
  // An exact match with the combo entry's data, so an empty string selects the passes of unnamed
  // stations.
  return sourceModel()->data(cell, Qt::UserRole).toString() == *station_;
}

}  // namespace kestrovan::ui
