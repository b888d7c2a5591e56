#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "ui/chart/chart_readout.h"

QT_BEGIN_NAMESPACE
class QChart;
class QGraphicsItem;
class QGraphicsLineItem;
QT_END_NAMESPACE

namespace kestrovan::ui {

// What the chart draws over its series: the marker of the frame the window
// shows, the box of a zoom drag, the read-out of the point under the pointer,
// and the legend of the channels in the top margin.
class ChartOverlay {
 public:
  explicit ChartOverlay(QChart* chart);
  ChartOverlay(const ChartOverlay&) = delete;
  ChartOverlay& operator=(const ChartOverlay&) = delete;

  // The marker's line in the chart's coordinates; none hides it.
  void SetMarker(const std::optional<QLineF>& line);
  // Where the marker stands, or none when it is hidden.
  std::optional<QLineF> Marker() const;

  void ShowZoomBox(const QRectF& box);
  void HideZoomBox();
  QRectF ZoomBox() const;

  ChartReadout& Readout() { return *readout_; }
  const ChartReadout& Readout() const { return *readout_; }

  // One line per channel: a swatch of its colour and its text. Returns the
  // room the lines take above the plot. When any line has a stroke, every
  // swatch is a longer line drawn in its stroke (solid where none is given),
  // so that dashes and dots can be told apart.
  struct LegendLine {
    QColor Colour;
    QString Text;
    std::optional<Qt::PenStyle> Stroke;
  };
  int SetLegend(const std::vector<LegendLine>& lines, const QFont& font);

  // Pictures of the chart show the data alone: while this lives, the marker,
  // the read-out and the zoom box are hidden; they come back as they were.
  class HiddenForExport {
   public:
    explicit HiddenForExport(ChartOverlay& overlay);
    ~HiddenForExport();
    HiddenForExport(const HiddenForExport&) = delete;
    HiddenForExport& operator=(const HiddenForExport&) = delete;

   private:
    std::vector<std::pair<QGraphicsItem*, bool>> shown_;
  };

 private:
  QChart* chart_;
  QGraphicsLineItem* marker_;
  QGraphicsRectItem* zoomBox_;
  ChartReadout* readout_;
  std::vector<QGraphicsItem*> legend_;
};

}  // namespace kestrovan::ui
