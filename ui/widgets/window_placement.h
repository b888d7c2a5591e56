#pragma once

class QWidget;

namespace kestrovan::ui {

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace kestrovan::ui
