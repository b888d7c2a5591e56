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
// axis per unit, and per colour one line series and a series of hollow
// points. The line series stays empty (ChartPlotItem draws the lines): it
// names the channel, carries the pen of its colour and stands on the
// channel's y axis, so that values map to the chart's coordinates.
class ChartSeriesPool {
 public:
  ChartSeriesPool(QChart* chart, std::size_t colours);
  ChartSeriesPool(const ChartSeriesPool&) = delete;
  ChartSeriesPool& operator=(const ChartSeriesPool&) = delete;

  // The plotted channels (none when nothing is plotted): a y axis per unit in
  // order of first use, titled in its first channel's colour when there are
  // several; each channel's lines named, in its look and on its axis; the
  // lines of places not plotted emptied and hidden. `looks`: per channel
  // (more places are made as needed); empty: the channels' colours in order.
  void Build(const std::vector<std::shared_ptr<const ChartColumn>>& channels,
             const std::vector<ChartLook>& looks = {});
  // The look of channel i as last built.
  const ChartLook& LookOf(std::size_t channel) const { return looks_.at(channel); }

  QCategoryAxis* XAxis() const { return xAxis_; }
  const std::vector<QValueAxis*>& YAxes() const { return yAxes_; }
  QValueAxis* YAxisOf(std::size_t channel) const { return yAxisOfChannel_.at(channel); }
  // The line series of the channel, to map its values to the chart's
  // coordinates and to draw its lines with its pen.
  QLineSeries* LineOf(std::size_t channel) const { return lines_.at(channel); }

  // Puts the drawing's hollow points in their series.
  void DrawHollow(const ChartDrawing& drawing);

 private:
  QLineSeries* MakeLine(std::size_t channel);
  QScatterSeries* HollowOf(std::size_t channel);
  QValueAxis* YAxisSlot(std::size_t slot);

  QChart* chart_;
  std::vector<QString> names_;           // of the plotted channels
  std::vector<ChartLook> looks_;         // of the plotted channels
  std::vector<QLineSeries*> lines_;      // per colour, made when first plotted
  std::vector<QScatterSeries*> hollow_;  // per colour, made when first needed
  QCategoryAxis* xAxis_;
  std::vector<QValueAxis*> yAxisOfChannel_;
  std::vector<QValueAxis*> yAxes_;  // those in use, one per unit
  std::vector<QValueAxis*> yPool_;  // every y axis made so far: left, then right
  QBrush defaultTitleBrush_;
};

}  // namespace kestrovan::ui
