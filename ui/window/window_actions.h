#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kestrovan::ui {

class ChannelChart;
class ExportActions;

// Every entry of the main window's menus and of the chart's context menu,
// as typed actions: the window's own are made here from one table, the
// exports' and the chart's come from their owners. Both menus are built from
// one layout table in window_actions.cpp, so an entry is added in one place.
class WindowActions final : public QObject {
  Q_OBJECT
 public:
  WindowActions(QWidget* window, const ExportActions& exports, ChannelChart& chart);

  // The window's own entries (the window connects them).
  QAction* Open = nullptr;               // File > Open Text File (Ctrl+O)
  QAction* OpenArchive = nullptr;        // File > Open Archive (Ctrl+Shift+O)
  QAction* Reload = nullptr;             // File > Reload (F5)
  QAction* Exit = nullptr;               // File > Exit (Ctrl+Q)
  QAction* WriteReport = nullptr;        // Settings > Write TLM File (checkable)
  QAction* FollowLog = nullptr;          // Settings > Follow Log (checkable, on at start)
  QAction* GoToFrame = nullptr;          // View > Go to Frame... (Ctrl+G)
  QAction* Passes = nullptr;             // View > Passes... (Ctrl+P)
  QAction* Stations = nullptr;           // View > Stations... (Ctrl+T)
  QAction* Info = nullptr;               // Info (F1), on the menu bar itself
  QAction* Limits = nullptr;             // Settings > Limits...
  QAction* NoLimits = nullptr;           // Settings > No Limits
  QAction* NextViolation = nullptr;      // View > Next Limit Violation (F8)
  QAction* PreviousViolation = nullptr;  // View > Previous Limit Violation (Shift+F8)

  // File, Settings, View and Info on `bar`.
  void BuildMenuBar(QMenuBar* bar) const;
  // The chart's context menu: what it saves, then how it shows the log.
  QMenu* BuildChartMenu(QWidget* chart) const;
  // The archive chart's: what it saves, then what stands along x.
  QMenu* BuildMissionChartMenu(QWidget* chart) const;

 private:
  const ExportActions& exports_;
  ChannelChart& chart_;
};

}  // namespace kestrovan::ui
