/*
 * A framed box item with a child text item. Show sizes the box to the text plus padding and places
 * it beside the point where the chart maps the value, flipping it and then clamping it so that it
 * stays inside the chart. Show records the point shown, and Hide resets it to the default
 * ChartPoint. Text reports the text only while the box is visible.
 */
#include "ui/chart/chart_readout.h"

#include <QBrush>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QtCharts/QChart>
#include <algorithm>

#include "ui/chart/chart_style.h"

namespace kestrovan::ui {

namespace {

// Room around the text inside the box, and between the box and its point.
constexpr double kPaddingX = 4;
constexpr double kPaddingY = 2;
constexpr double kBeside = 10;
constexpr double kAbove = 6;

}  // namespace

ChartReadout::ChartReadout(QChart* chart)
    : QGraphicsRectItem(chart), chart_(chart), text_(new QGraphicsSimpleTextItem(this)) {
  setPen(QPen(QColor(chart_style::kReadoutEdge)));
  setBrush(QColor(chart_style::kReadoutFill));
  // Above the zoom box (+1) and the marker.
  setZValue(chart_style::kOverlayZ + 2);
  hide();
}

void ChartReadout::Show(const ChartPoint& point, const QString& text, const QPointF& value,
                        QAbstractSeries* series, const QFont& font) {
  shown_ = point;
  text_->setFont(font);
  text_->setText(text);
  const QRectF textRect = text_->boundingRect();
  // Text 80 × 14 gives a box of 88 × 18.
  const QRectF box(0, 0, textRect.width() + 2 * kPaddingX, textRect.height() + 2 * kPaddingY);
  text_->setPos(kPaddingX, kPaddingY);
  setRect(box);
  // On whole pixels, as the pointer that found the point stands.
  const QPointF at = chart_->mapToPosition(value, series).toPoint();
  const QRectF bounds = chart_->rect();
  double x = at.x() + kBeside;
  double y = at.y() - box.height() - kAbove;
  // It flips to the left of the point when it would pass the chart's right edge.
  if (x + box.width() > bounds.right()) x = at.x() - kBeside - box.width();
  // With no room above, it goes below the point, kBeside pixels down.
  if (y < bounds.top()) y = at.y() + kBeside;
  // The max keeps the clamp's upper bound at or above the lower one when the box is wider or
  // taller than the chart; std::clamp requires that order.
  x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() - box.width()));
  y = std::clamp(y, bounds.top(), std::max(bounds.top(), bounds.bottom() - box.height()));
  setPos(x, y);
  show();
}

void ChartReadout::Hide() {
  shown_ = ChartPoint{};
  hide();
}

QString ChartReadout::Text() const {
  return isVisible() ? text_->text() : QString();
}

}  // namespace kestrovan::ui
