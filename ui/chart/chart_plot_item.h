#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ui/chart/chart_lines.h"

QT_BEGIN_NAMESPACE
class QPainter;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// The channels' lines and points, drawn by one item over the plot area
// instead of a Qt Charts series per line: a zoomed-out mission shows
// hundreds of passes a channel, and Qt Charts lays out, strokes and hit-tests
// every series again at each step. The pixels are those of a QLineSeries of
// the same pen and marker size: the values are mapped to pixels as the
// chart's axes map them, each line is drawn segment by segment, then its
// points as dots, clipped to the plot area.
class ChartPlotItem : public QGraphicsItem {
 public:
  // Behind the overlay, in front of the axes and grid, as Qt Charts' series.
  explicit ChartPlotItem(QGraphicsItem* chart);

  // How one channel is drawn: the pen and point size of its line series, and
  // the axes its values stand on.
  struct Channel {
    QPen Pen;
    double PointRadius = 0;
    const QValueAxis* X = nullptr;  // the category axis along x is one too
    const QValueAxis* Y = nullptr;
  };
  void SetChannels(std::vector<Channel> channels);

  // Per channel its lines, each a list of values (x, y); `pointsShown`: each
  // value also gets a dot. Repaints only when something changed.
  void SetLines(std::vector<std::vector<QList<QPointF>>> lines, bool pointsShown);

  // The plot area in the chart's coordinates (QChart::plotAreaChanged).
  void SetPlotArea(const QRectF& area);

  // What is drawn now, as tests and pictures read it.
  const std::vector<std::vector<QList<QPointF>>>& Lines() const { return lines_; }
  bool PointsShown() const { return pointsShown_; }
  // Counts every drawing that changed what is drawn.
  unsigned Drawings() const { return drawings_; }

  // Where another part of the chart marks a channel (limit lines, points
  // beyond them): called after each channel's lines and points, with the
  // painter clipped to the plot area and `mapping` placing the channel's
  // values in the item's pixels. None by default.
  using ChannelMarks =
      std::function<void(QPainter& painter, std::size_t channel, const PixelMapping& mapping)>;
  void SetChannelMarks(ChannelMarks marks);

  // Where the channel's values stand in the item's pixels now; none while
  // an axis spans nothing.
  std::optional<PixelMapping> MappingOf(std::size_t channel) const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  std::vector<Channel> channels_;
  std::vector<std::vector<QList<QPointF>>> lines_;
  bool pointsShown_ = false;
  unsigned drawings_ = 0;
  QSizeF size_;
  ChannelMarks marks_;
};

}  // namespace kestrovan::ui
