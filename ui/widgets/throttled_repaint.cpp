/*
 * Repaints a fixed set of widgets synchronously, at most once per interval, using an elapsed timer
 * that stays invalid until the first paint.
 */
#include "ui/widgets/throttled_repaint.h"

#include <QWidget>

namespace kestrovan::ui {

ThrottledRepaint::ThrottledRepaint(std::initializer_list<QWidget*> widgets, int intervalMs)
    : widgets_(widgets), intervalMs_(intervalMs) {}

bool ThrottledRepaint::Due() const {
  return !sinceLastPaint_.isValid() || sinceLastPaint_.elapsed() >= intervalMs_;
}

void ThrottledRepaint::Paint() {
  if (!Due()) return;
  for (QWidget* widget : widgets_) widget->repaint();
  sinceLastPaint_.restart();
}

}  // namespace kestrovan::ui
