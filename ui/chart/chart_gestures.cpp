#include "ui/chart/chart_gestures.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

namespace kestrovan::ui {

namespace {

// A press that moves less than this is a click, not a drag; a zoom box
// narrower than this zooms nothing, one lower than this keeps y fitted.
constexpr double kDragThreshold = 4;
// Wheel steps come in eighths of a degree, 120 to a notch.
constexpr double kWheelStepsPerNotch = 120;

}  // namespace

bool ChartGestures::Press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return false;
  const bool box = event->button() == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier);
  drag_ = box ? Drag::Box : Drag::Pan;
  pressButton_ = event->button();
  pressPos_ = event->position();
  lastPos_ = pressPos_;
  moved_ = false;
  box_ = QRectF();
  target_.HideReadout();
  event->accept();
  return true;
}

bool ChartGestures::Move(QMouseEvent* event) {
  const QPointF pos = event->position();
  event->accept();
  if (drag_ == Drag::None) {
    const ChartPoint point = target_.PointAt(pos);
    const bool explain = event->modifiers().testFlag(Qt::ShiftModifier);
    if (point.Channel < 0) {
      target_.HideReadout();
    } else if (point != target_.ReadoutShown() || explain != target_.ReadoutExplains()) {
      target_.ShowReadout(point, explain);
    }
    return true;
  }
  if (!moved_ && (pos - pressPos_).manhattanLength() >= kDragThreshold) moved_ = true;
  if (!moved_) return true;
  if (drag_ == Drag::Pan) {
    target_.PanByPixels(pos.x() - lastPos_.x());
  } else {
    const QPointF a = target_.ChartPosition(pressPos_.toPoint());
    const QPointF b = target_.ChartPosition(pos.toPoint());
    box_ = QRectF(a, b).normalized().intersected(target_.PlotArea());
    target_.ShowZoomBox(box_);
  }
  lastPos_ = pos;
  return true;
}

bool ChartGestures::Release(QMouseEvent* event) {
  if (drag_ == Drag::None || event->button() != pressButton_) return false;
  const Drag drag = drag_;
  drag_ = Drag::None;
  target_.HideZoomBox();
  event->accept();
  if (drag == Drag::Pan) {
    if (!moved_) {
      const ChartPoint point = target_.PointAt(event->position());
      if (point.Channel >= 0) target_.ChoosePoint(point);
    }
    return true;
  }
  if (!moved_) {
    // A right click without a drag: the context menu.
    if (pressButton_ == Qt::RightButton)
      target_.OpenMenu(target_.GlobalPosition(event->position()));
    return true;
  }
  // A box too narrow zooms nothing; one too low zooms x alone.
  if (box_.width() >= kDragThreshold && target_.HasPlot()) {
    target_.ZoomToBox(box_, box_.height() >= kDragThreshold);
  }
  return true;
}

bool ChartGestures::DoubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  target_.ShowWholeLog();
  event->accept();
  return true;
}

bool ChartGestures::Wheel(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0 || !target_.HasPlot()) {
    event->ignore();
    return true;
  }
  const QPointF pos = target_.ChartPosition(event->position().toPoint());
  target_.ZoomAtPixel(pos.x(), delta / kWheelStepsPerNotch);
  event->accept();
  return true;
}

bool ChartGestures::Key(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    const ChartPoint shown = target_.ReadoutShown();
    if (shown.Channel >= 0 && !target_.ReadoutExplains()) target_.ShowReadout(shown, true);
    return false;
  }
  if (event->key() != Qt::Key_Escape) return false;
  target_.ShowWholeLog();
  event->accept();
  return true;
}

bool ChartGestures::KeyRelease(QKeyEvent* event) {
  if (event->key() != Qt::Key_Shift) return false;
  const ChartPoint shown = target_.ReadoutShown();
  if (shown.Channel >= 0 && target_.ReadoutExplains()) target_.ShowReadout(shown, false);
  return false;
}

void ChartGestures::Leave() {
  target_.HideReadout();
}

bool ChartGestures::ContextMenu(QContextMenuEvent* event) {
  // A right press may start a box zoom: the menu opens on a release without
  // a drag. From the keyboard it opens at once.
  event->accept();
  if (event->reason() != QContextMenuEvent::Mouse) target_.OpenMenu(event->globalPos());
  return true;
}

bool ChartGestures::ToolTip(QEvent* event) {
  // While the pointer rests on a point, its read-out stays in view: the
  // chart's tooltip comes up only elsewhere.
  if (target_.ReadoutShown().Channel < 0) return false;
  QToolTip::hideText();
  event->accept();
  return true;
}

}  // namespace kestrovan::ui
