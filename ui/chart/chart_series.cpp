/*
 * Factory functions that each create one Qt Charts series or axis with no parent and give it its
 * look. The caller adds it to a chart, which then owns it.
 */
#include "ui/chart/chart_series.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "ui/chart/chart_style.h"

namespace kestrovan::ui::chart_series {

QLineSeries* CreateLine(const QString& name, const QColor& colour, const QList<QPointF>& points) {
  auto* line = new QLineSeries();
  line->setName(name);
  line->setColor(colour);
  // The marker size is set even while points are hidden, so the points have their size once shown.
  line->setPointsVisible(false);
  line->setMarkerSize(chart_style::kPointSize);
  line->replace(points);
  return line;
}

QScatterSeries* CreateHollowPoints(const QColor& colour, const QList<QPointF>& points) {
  auto* hollow = new QScatterSeries();
  hollow->setMarkerShape(QScatterSeries::MarkerShapeCircle);
  hollow->setMarkerSize(chart_style::kHollowPointSize);
  hollow->setColor(QColor(chart_style::kHollowFill));
  hollow->setBorderColor(colour);
  hollow->replace(points);
  return hollow;
}

QCategoryAxis* CreateFrameAxis() {
  auto* axis = new QCategoryAxis();
  axis->setObjectName(QStringLiteral("FrameAxis"));
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Categories start at 0.5, half a frame before frame 1, matching the left edge Full gives the
  // frames axis.
  axis->setStartValue(0.5);
  return axis;
}

QValueAxis* CreateValueAxis() {
  auto* axis = new QValueAxis();
  // Six significant digits: 1234567 is labelled 1.23457e+06.
  axis->setLabelFormat(QStringLiteral("%.6g"));
  // Ticks on multiples of a round step whatever the range; the chart sets
  // the step with the range.
  axis->setTickAnchor(0);
  return axis;
}

}  // namespace kestrovan::ui::chart_series
