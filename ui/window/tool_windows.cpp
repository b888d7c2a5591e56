/*
 * Creates the Passes and Stations windows the first time each is asked for, places them beside the
 * main window, and keeps them in step with the shown document, the shown frame and the limits in
 * force. The windows are held in QPointer fields, which turn null if a window is destroyed, so the
 * next View entry makes a new one. ShowFrame records the frame even while Passes is closed, so
 * that ShowPasses can mark that frame's pass when the window opens.
 */
#include "ui/window/tool_windows.h"

#include <QWidget>

#include "ui/passes/passes_window.h"
#include "ui/stations/stations_window.h"
#include "ui/widgets/window_placement.h"
#include "ui/window/limits_view.h"

namespace kestrovan::ui {

namespace {

// The Stations window stands below the Passes window's place.
constexpr int kStationsDrop = 520;

// Showing, raising and activating together bring back a window that is hidden, behind the main
// window or minimised.
void BringForward(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

ToolWindows::ToolWindows(QWidget* mainWindow, Platform& platform,
                         std::function<ShownDocument&()> shown, LimitsView* limits,
                         std::function<std::vector<int>()> chartChannels)
    : QObject(mainWindow),
      mainWindow_(mainWindow),
      platform_(platform),
      shown_(std::move(shown)),
      limits_(limits),
      chartChannels_(std::move(chartChannels)) {}

void ToolWindows::ShowPasses() {
  if (passes_ == nullptr) {
    passes_ = new PassesWindow(mainWindow_, platform_, shown_);
    connect(passes_, &PassesWindow::PassChosen, this, &ToolWindows::PassChosen);
    // The connection below is made once per new window and uses passes_ as its context, so it ends
    // when that window is destroyed; a hidden window takes the new limits without rereading.
    passes_->SetChartChannels(chartChannels_);
    // Each pass's worst limit level follows the limits in force.
    connect(limits_, &LimitsView::LimitsChanged, passes_.data(), [this] {
      passes_->JudgeBy(limits_->Limits());
      if (passes_->isVisible()) passes_->Refresh();
    });
    PlaceBeside(passes_, mainWindow_);
  }
  // Judging and rereading on every show catches up on document changes and limits missed while the
  // window was hidden.
  passes_->JudgeBy(limits_->Limits());
  passes_->Refresh();
  passes_->MarkPassOf(shownFrame_);
  BringForward(passes_);
}

PassesWindow* ToolWindows::Passes() const {
  return passes_.data();
}

StationsWindow* ToolWindows::Stations() const {
  return stations_.data();
}

void ToolWindows::ShowStations() {
  if (stations_ == nullptr) {
    stations_ = new StationsWindow(mainWindow_, shown_);
    PlaceBeside(stations_, mainWindow_, kStationsDrop);
  }
  stations_->Refresh();
  BringForward(stations_);
}

void ToolWindows::ShowFrame(int n) {
  shownFrame_ = n;
  if (passes_ != nullptr && passes_->isVisible()) passes_->MarkPassOf(n);
}

void ToolWindows::DocumentChanged(Change change) {
  if (passes_ != nullptr && passes_->isVisible()) {
    passes_->Refresh();
    passes_->MarkPassOf(shownFrame_);
  }
  if (stations_ != nullptr && stations_->isVisible() &&
      (change != Change::Appended || !stations_->HasUnappliedChecks())) {
    stations_->Refresh();
  }
}

}  // namespace kestrovan::ui
