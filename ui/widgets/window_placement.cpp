#include "ui/widgets/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kestrovan::ui {

namespace {

// Between the main window and a tool window beside it.
constexpr int kGap = 8;

}  // namespace

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

QRect ToolWindowFrame(QSize outer, const QRect& mainFrame, const QRect& available, int drop) {
  outer = outer.boundedTo(available.size());
  int x = available.right() + 1 - outer.width();  // over the main window, at the edge
  if (mainFrame.right() + kGap + outer.width() <= available.right()) {
    x = mainFrame.right() + 1 + kGap;
  } else if (mainFrame.left() - kGap - outer.width() >= available.left()) {
    x = mainFrame.left() - kGap - outer.width();
  }
  const int y =
      std::clamp(mainFrame.top() + drop, available.top(), available.bottom() + 1 - outer.height());
  return {QPoint(std::max(x, available.left()), y), outer};
}

void PlaceBeside(QWidget* tool, const QWidget* mainWindow, int drop) {
  const QScreen* screen = mainWindow->screen();
  if (screen == nullptr) return;
  // The frame the window manager draws around the window: before the tool
  // window is first shown it has none yet, and will get the main window's.
  const QWidget* framed = tool->isVisible() ? tool : mainWindow;
  const QSize decoration = framed->frameGeometry().size() - framed->geometry().size();
  const QRect frame = ToolWindowFrame(tool->size() + decoration, mainWindow->frameGeometry(),
                                      screen->availableGeometry(), drop);
  tool->resize(frame.size() - decoration);
  tool->move(frame.topLeft());
}

}  // namespace kestrovan::ui
