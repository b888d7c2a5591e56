#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace kestrovan::ui {

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// Where a tool window of `outer` size (its frame included) goes beside a
// main window whose frame is `mainFrame`, on a screen whose free area is
// `available`: to the right of the main window where there is room, else to
// its left, else over it at the screen's right edge; its top `drop` pixels
// below the main window's, and the whole frame inside the free area (made
// smaller where the screen is smaller than it).
QRect ToolWindowFrame(QSize outer, const QRect& mainFrame, const QRect& available, int drop);

// Places `tool` so, on the screen that holds `mainWindow`.
void PlaceBeside(QWidget* tool, const QWidget* mainWindow, int drop = 0);

}  // namespace kestrovan::ui
