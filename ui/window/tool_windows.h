#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace kestrovan::ui {

class LimitsView;
class PassesWindow;
class Platform;
class ShownDocument;
class StationsWindow;

// The main window's tool windows, Passes (with its Compare) and Stations:
// opened on demand beside the main window and whole on its screen, and read
// afresh whenever the shown document changes, so that none of them answers
// from frames the window no longer shows.
class ToolWindows final : public QObject {
  Q_OBJECT
 public:
  ToolWindows(QWidget* mainWindow, Platform& platform, std::function<ShownDocument&()> shown,
              LimitsView* limits, std::function<std::vector<int>()> chartChannels);

  // View > Passes, View > Stations: the window shown, read afresh.
  void ShowPasses();
  void ShowStations();
  // Each once it was opened, else null.
  PassesWindow* Passes() const;
  StationsWindow* Stations() const;

  // What the shown document did: another document (or opened again), its
  // frames put in another order or another station choice, frames appended.
  enum class Change { Document, Order, Appended };
  // Every open tool window reads the shown document again. Boxes checked in
  // the Stations window and not applied yet stay while frames are appended.
  void DocumentChanged(Change change);
  // Frame n is shown: the Passes window marks its pass.
  void ShowFrame(int n);

 signals:
  // A pass chosen in the Passes or Compare window: show frame `first`, and
  // frames `low`..`high` in the chart.
  void PassChosen(int first, int low, int high);

 private:
  QWidget* mainWindow_;
  Platform& platform_;
  std::function<ShownDocument&()> shown_;
  LimitsView* limits_;
  std::function<std::vector<int>()> chartChannels_;
  QPointer<PassesWindow> passes_;
  QPointer<StationsWindow> stations_;
  int shownFrame_ = 0;
};

}  // namespace kestrovan::ui
