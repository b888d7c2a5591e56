#pragma once

#include <QBrush>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "ui/chart/chart_source.h"

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// What a view draws: per channel its lines, each a list of points, and the
// points of its frames that are not whole, drawn hollow.
struct ChartDrawing {
  std::vector<std::vector<QList<QPointF>>> Lines;
  std::vector<QList<QPointF>> Hollow;
};

// The chart's series and axes, made once and used again: one x axis, a y
// axis per unit, and per colour a pool of lines, as many as a view needed so
// far, and a series of hollow points. Qt Charts spends time on every series
// at every change of an axis, and more when a series is added or shown:
// lines not needed now stay in the chart, empty.
class ChartSeriesPool {
 public:
  ChartSeriesPool(QChart* chart, std::size_t colours);
  ChartSeriesPool(const ChartSeriesPool&) = delete;
  ChartSeriesPool& operator=(const ChartSeriesPool&) = delete;

  // The plotted channels (none when nothing is plotted): a y axis per unit in
  // order of first use, titled in its first channel's colour when there are
  // several; each channel's lines named and on its axis; the lines of colours
  // not plotted emptied and hidden.
  void Build(const std::vector<std::shared_ptr<const ChartColumn>>& channels);

  QCategoryAxis* XAxis() const { return xAxis_; }
  const std::vector<QValueAxis*>& YAxes() const { return yAxes_; }
  QValueAxis* YAxisOf(std::size_t channel) const { return yAxisOfChannel_.at(channel); }
  // A line of the channel, to map its values to the chart's coordinates.
  QLineSeries* FirstLineOf(std::size_t channel) const { return pool_.at(channel).front(); }

  // Empties the lines whose points are about to change, before the axes
  // move: each line is then laid out once, with its new points.
  void EmptyChanging(const ChartDrawing& drawing);
  // Puts the drawing in the series; `marked`: the lines' points are drawn.
  void Draw(const ChartDrawing& drawing, bool marked);

 private:
  QLineSeries* LineOf(std::size_t channel, std::size_t k);
  QScatterSeries* HollowOf(std::size_t channel);
  QValueAxis* YAxisSlot(std::size_t slot);

  QChart* chart_;
  std::vector<QString> names_;  // of the plotted channels
  std::vector<std::vector<QLineSeries*>> pool_;
  std::vector<QScatterSeries*> hollow_;  // per colour, made when first needed
  QCategoryAxis* xAxis_;
  std::vector<QValueAxis*> yAxisOfChannel_;
  std::vector<QValueAxis*> yAxes_;  // those in use, one per unit
  std::vector<QValueAxis*> yPool_;  // every y axis made so far: left, then right
  QBrush defaultTitleBrush_;
};

}  // namespace kestrovan::ui
