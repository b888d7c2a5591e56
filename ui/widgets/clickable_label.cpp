/*
 * Emits clicked only when the left button is released inside the label.
 */
#include "ui/widgets/clickable_label.h"

#include <QMouseEvent>

namespace kestrovan::ui {

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace kestrovan::ui
