#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
QT_END_NAMESPACE

// The parts of the chart, each made in one place with its look.
namespace kestrovan::ui::chart_series {

// One line of a channel (one pass on the time scale). Its points show only
// once they stand apart.
QLineSeries* CreateLine(const QString& name, const QColor& colour, const QList<QPointF>& points);

// The points of frames that are not whole, drawn hollow over the line.
QScatterSeries* CreateHollowPoints(const QColor& colour, const QList<QPointF>& points);

// The x axis, labelled by the chart at round frames or times.
QCategoryAxis* CreateFrameAxis();
// A y axis; the first stands left, the others right.
QValueAxis* CreateValueAxis();

}  // namespace kestrovan::ui::chart_series
