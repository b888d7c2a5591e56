/*
 * Makes the window's own QActions from one table and lays out the menu bar and both chart context
 * menus from lists where null stands for a separator. The exports' and chart's actions are fetched
 * from their owners each time a menu is built, so those owners must exist and have made their
 * actions before any Build call. An action appears in several menus by adding the same QAction
 * pointer to each.
 */
#include "ui/window/window_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <vector>

#include "ui/chart/channel_chart.h"
#include "ui/export/export_actions.h"

namespace kestrovan::ui {

namespace {

// The window's own entries. Their objectName is the form's menu name, by
// which the tests find them.
struct ActionSpec {
  // Which field of WindowActions receives the action; the constructor assigns it through
  // this->*Member.
  QAction* WindowActions::*Member;
  const char* Name;
  const char* Caption;
  QKeySequence Shortcut;
  bool Checkable;
  bool CheckedAtStart;
};

// Both flags are on at every start; nothing is stored.
std::vector<ActionSpec> OwnActions() {
  // Only WriteReport and FollowLog are checkable; for the rest CheckedAtStart is false and has no
  // effect.
  return {
      {&WindowActions::Open, "MenuTextFileOpen", "Open Text File", QKeySequence::Open, false,
       false},
      {&WindowActions::OpenArchive, "MenuOpenArchive", "Open Archive...",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), false, false},
      {&WindowActions::Reload, "MenuReload", "Reload", QKeySequence(Qt::Key_F5), false, false},
      {&WindowActions::Exit, "MenuFileExit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), false,
       false},
      {&WindowActions::WriteReport, "WriteTLMFile", "Write TLM File", QKeySequence(), true, true},
      {&WindowActions::FollowLog, "FollowLog", "Follow Log", QKeySequence(), true, true},
      {&WindowActions::GoToFrame, "MenuGoToFrame", "Go to Frame...",
       QKeySequence(Qt::CTRL | Qt::Key_G), false, false},
      {&WindowActions::Passes, "MenuPasses", "Passes...", QKeySequence(Qt::CTRL | Qt::Key_P), false,
       false},
      {&WindowActions::Stations, "MenuStations", "Stations...", QKeySequence(Qt::CTRL | Qt::Key_T),
       false, false},
      {&WindowActions::Info, "MnuInfo", "Info", QKeySequence(Qt::Key_F1), false, false},
      {&WindowActions::Limits, "MenuLimits", "Limits...", QKeySequence(), false, false},
      {&WindowActions::NoLimits, "MenuNoLimits", "No Limits", QKeySequence(), false, false},
      {&WindowActions::NextViolation, "MenuNextViolation", "Next Limit Violation",
       QKeySequence(Qt::Key_F8), false, false},
      {&WindowActions::PreviousViolation, "MenuPreviousViolation", "Previous Limit Violation",
       QKeySequence(Qt::SHIFT | Qt::Key_F8), false, false},
  };
}

// A menu of the bar: its caption with its mnemonic (Alt+F ...), its
// objectName, and its entries in order (null: a separator).
struct MenuSpec {
  // The & marks the mnemonic letter, so "&File" opens with Alt+F.
  const char* Caption;
  const char* Name;
  std::vector<QAction*> Entries;
};

void AddEntries(QMenu* menu, const std::vector<QAction*>& entries) {
  for (QAction* entry : entries) {
    // Null entries become separators; consecutive nulls would give two separators.
    if (entry == nullptr) {
      menu->addSeparator();
    } else {
      menu->addAction(entry);
    }
  }
}

}  // namespace

WindowActions::WindowActions(QWidget* window, const ExportActions& exports, ChannelChart& chart)
    : QObject(window), exports_(exports), chart_(chart) {
  for (const ActionSpec& spec : OwnActions()) {
    // The window is the parent of every action, so the actions live as long as the window.
    auto* action = new QAction(QLatin1String(spec.Caption), window);
    action->setObjectName(QLatin1String(spec.Name));
    action->setShortcut(spec.Shortcut);
    action->setCheckable(spec.Checkable);
    action->setChecked(spec.CheckedAtStart);
    this->*spec.Member = action;
  }
}

// The View menu here is Go to Frame, separator, Time to Scale and Show Whole Log, separator, each
// axis action and Show Whole, separator, Next and Previous Limit Violation, separator, Passes and
// Stations.
void WindowActions::BuildMenuBar(QMenuBar* bar) const {
  // The archive chart's entries follow the log chart's, in their own group.
  std::vector<QAction*> view = {GoToFrame, nullptr, chart_.TimeToScaleAction(),
                                chart_.ShowWholeLogAction(), nullptr};
  // The axis actions are asked for at build time, so the menu holds as many as the chart has then.
  for (QAction* axis : chart_.AxisActions()) view.push_back(axis);
  view.push_back(chart_.ShowWholeAction());
  view.insert(view.end(), {nullptr, NextViolation, PreviousViolation, nullptr, Passes, Stations});
  const MenuSpec menus[] = {
      {"&File",
       "MnuFile",
       {Open, OpenArchive, Reload, exports_.ExportFrames(), exports_.ExportChart(), Exit}},
      {"&Settings", "MnuSettings", {WriteReport, FollowLog, nullptr, Limits, NoLimits}},
      {"&View", "MnuView", view},
  };
  for (const MenuSpec& spec : menus) {
    QMenu* menu = bar->addMenu(QLatin1String(spec.Caption));
    menu->setObjectName(QLatin1String(spec.Name));
    AddEntries(menu, spec.Entries);
  }
  // Info is an action on the bar itself, so a click triggers it without opening a menu.
  bar->addAction(Info);
}

QMenu* WindowActions::BuildMissionChartMenu(QWidget* chart) const {
  // Each call makes a new menu parented to the chart widget, which deletes it with the chart.
  auto* menu = new QMenu(chart);
  menu->setObjectName(QStringLiteral("MissionChartMenu"));
  const QList<QAction*> saving = exports_.ChartMenuEntries();
  // Copied into a vector so that nulls can be appended as separators.
  std::vector<QAction*> entries(saving.begin(), saving.end());
  entries.push_back(nullptr);
  for (QAction* axis : chart_.AxisActions()) entries.push_back(axis);
  entries.push_back(chart_.ShowWholeAction());
  entries.insert(entries.end(), {nullptr, exports_.ExportFramesInView()});
  AddEntries(menu, entries);
  return menu;
}

// Unlike the archive chart's menu, this one offers the log chart's Time to Scale and Show Whole
// Log instead of the axis actions.
QMenu* WindowActions::BuildChartMenu(QWidget* chart) const {
  auto* menu = new QMenu(chart);
  menu->setObjectName(QStringLiteral("ChartMenu"));
  const QList<QAction*> saving = exports_.ChartMenuEntries();
  std::vector<QAction*> entries(saving.begin(), saving.end());
  entries.insert(entries.end(), {nullptr, chart_.TimeToScaleAction(), chart_.ShowWholeLogAction(),
                                 nullptr, exports_.ExportFramesInView()});
  AddEntries(menu, entries);
  return menu;
}

}  // namespace kestrovan::ui
