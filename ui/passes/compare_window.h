#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "limits/limit_set.h"
#include "ui/document/shown_document.h"
#include "ui/document/shown_passes.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;

namespace kestrovan::ui {

class ChannelChart;
class ExportActions;
class Platform;

// Compare Passes: passes laid over each other in the window's chart, each
// along the seconds since its AOS, one colour per pass (ComparisonOf), with
// a list of the channels to compare beside it. The chart zooms, pans, reads
// out and saves its picture as the main window's does; a click on a point
// asks the main window to show that frame and its pass.
class CompareWindow final : public QWidget {
  Q_OBJECT
 public:
  CompareWindow(QWidget* passesWindow, Platform& platform,
                std::function<ShownDocument&()> shownDocument);

  // Lays `passes` over each other, their `channels` (the channel table's
  // indices, at most kMostComparedChannels).
  void Compare(std::vector<ShownPass> passes, const std::vector<int>& channels);

  // The limits in force (null: none). Their lines are drawn when the chart
  // has one y axis: one channel, or channels of one unit.
  void JudgeBy(std::shared_ptr<const kestrovan::LimitSet> limits);

  // Finds the compared passes again among `now`, the shown document's passes
  // as they are now (another file, frames put before them, another station
  // choice), and draws them from its data; the note names those no longer there.
  void Refresh(const ShownPasses& now);

  // The channels checked in the list, in the table's order.
  std::vector<int> ChosenChannels() const;

  ChannelChart* Chart() const { return chart_; }
  QListWidget* ChannelList() const { return channels_; }
  QMenu* ChartMenu() const { return menu_; }

 signals:
  // A click on a point: show frame `frame`, and frames `low`..`high` (its
  // pass) in the main window's chart.
  void FrameChosen(int frame, int low, int high);

 private:
  void ChannelToggled(QListWidgetItem* item);
  void Draw();
  void ChoosePoint(int column, int frame);

  std::function<ShownDocument&()> shown_;
  std::vector<ShownPass> passes_;
  std::shared_ptr<const kestrovan::LimitSet> limits_;
  std::size_t channelsDrawn_ = 0;  // per pass, in the chart's columns
  QListWidget* channels_;
  QLabel* note_;
  ChannelChart* chart_;
  ExportActions* exports_;
  QMenu* menu_;
};

}  // namespace kestrovan::ui
