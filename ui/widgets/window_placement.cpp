#include "ui/widgets/window_placement.h"

#include <QScreen>
#include <QWidget>

namespace kestrovan::ui {

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace kestrovan::ui
