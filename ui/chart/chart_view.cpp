/*
 * Hands mouse, wheel, key and tooltip events to the ChartGestures made by TakeGestures. An event
 * goes on to QChartView when no gestures exist yet or when the gesture handler returns false.
 */
#include "ui/chart/chart_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace kestrovan::ui {

ChartView::ChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {}

ChartView::~ChartView() = default;

// A second call drops the previous ChartGestures; until the first call, every event reaches
// QChartView unchanged.
void ChartView::TakeGestures(ChartGestureTarget& target) {
  gestures_ = std::make_unique<ChartGestures>(target);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  if (!gestures_ || !gestures_->Press(event)) QChartView::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  if (!gestures_ || !gestures_->Move(event)) QChartView::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (!gestures_ || !gestures_->Release(event)) QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!gestures_ || !gestures_->DoubleClick(event)) QChartView::mouseDoubleClickEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
  if (!gestures_ || !gestures_->Wheel(event)) QChartView::wheelEvent(event);
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  if (!gestures_ || !gestures_->Key(event)) QChartView::keyPressEvent(event);
}

void ChartView::keyReleaseEvent(QKeyEvent* event) {
  if (!gestures_ || !gestures_->KeyRelease(event)) QChartView::keyReleaseEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
  // Leave always reaches QChartView as well; the gestures are only told of it.
  if (gestures_) gestures_->Leave();
  QChartView::leaveEvent(event);
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
  // The context menu never reaches QChartView, even when no gestures exist.
  if (gestures_) gestures_->ContextMenu(event);
}

bool ChartView::viewportEvent(QEvent* event) {
  // Only tooltips are offered to the gestures; returning true ends the event here, so QChartView
  // adds no tooltip of its own.
  if (event->type() == QEvent::ToolTip && gestures_ && gestures_->ToolTip(event)) return true;
  return QChartView::viewportEvent(event);
}

}  // namespace kestrovan::ui
