#include "ui/chart/chart_plot_item.h"

#include <QPainter>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace kestrovan::ui {

namespace {

// Qt Charts' stacking of series: above the plot's background, shades, grid
// and axes, below the legend.
constexpr double kSeriesZ = 4;

// The values of one line in the item's pixels, as Qt Charts maps a series'
// points (the same operations in the same order, so the same pixels).
void MapLine(const QList<QPointF>& line, const PixelMapping& m, std::vector<QPointF>& pixels) {
  const double deltaX = m.Width / (m.X.High - m.X.Low);
  const double deltaY = m.Height / (m.YHigh - m.YLow);
  pixels.resize(static_cast<std::size_t>(line.size()));
  for (qsizetype i = 0; i < line.size(); ++i) {
    const double x = (line[i].x() - m.X.Low) * deltaX;
    const double y = m.Height - (line[i].y() - m.YLow) * deltaY;
    pixels[static_cast<std::size_t>(i)] = QPointF(x, y);
  }
}

}  // namespace

ChartPlotItem::ChartPlotItem(QGraphicsItem* chart) : QGraphicsItem(chart) {
  setZValue(kSeriesZ);
  // Clicks and hovers are the chart's gestures, never an item's.
  setAcceptedMouseButtons(Qt::NoButton);
}

void ChartPlotItem::SetChannels(std::vector<Channel> channels) {
  channels_ = std::move(channels);
  update();
}

void ChartPlotItem::SetLines(std::vector<std::vector<QList<QPointF>>> lines, bool pointsShown) {
  if (pointsShown == pointsShown_ && lines == lines_) return;
  lines_ = std::move(lines);
  pointsShown_ = pointsShown;
  ++drawings_;
  update();
}

void ChartPlotItem::SetPlotArea(const QRectF& area) {
  if (area.size() != size_) {
    prepareGeometryChange();
    size_ = area.size();
  }
  setPos(area.topLeft());
}

void ChartPlotItem::SetChannelMarks(ChannelMarks marks) {
  marks_ = std::move(marks);
  update();
}

std::optional<PixelMapping> ChartPlotItem::MappingOf(std::size_t channel) const {
  if (channel >= channels_.size() || channels_[channel].X == nullptr ||
      channels_[channel].Y == nullptr)
    return std::nullopt;
  const double xLow = channels_[channel].X->min();
  const double xHigh = channels_[channel].X->max();
  const double yLow = channels_[channel].Y->min();
  const double yHigh = channels_[channel].Y->max();
  // An axis that spans nothing places nothing (as Qt Charts draws nothing).
  if (xHigh - xLow == 0.0 || yHigh - yLow == 0.0) return std::nullopt;
  return PixelMapping{{xLow, xHigh}, 0, size_.width(), yLow, yHigh, size_.height(), size_.height()};
}

QRectF ChartPlotItem::boundingRect() const {
  double margin = 1;
  for (const Channel& channel : channels_)
    margin = std::max(margin, std::max(channel.Pen.widthF(), channel.PointRadius) + 1);
  return QRectF(QPointF(0, 0), size_).adjusted(-margin, -margin, margin, margin);
}

void ChartPlotItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // The plot area, grown by up to half a pixel where its edges fall between
  // pixels, so that a line along an edge is drawn whole and nothing beyond it.
  QRectF clip(QPointF(0, 0), size_);
  const double x1 = pos().x() - static_cast<int>(pos().x());
  const double y1 = pos().y() - static_cast<int>(pos().y());
  const double x2 = (clip.width() + 0.5) - static_cast<int>(clip.width() + 0.5);
  const double y2 = (clip.height() + 0.5) - static_cast<int>(clip.height() + 0.5);
  clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));

  std::vector<QPointF> pixels;
  for (std::size_t c = 0; c < lines_.size() && c < channels_.size(); ++c) {
    const std::optional<PixelMapping> mapping = MappingOf(c);
    if (!mapping) continue;
    const Channel& channel = channels_[c];
    for (const QList<QPointF>& line : lines_[c]) {
      MapLine(line, *mapping, pixels);
      painter->save();
      painter->setPen(channel.Pen);
      painter->setClipRect(clip);
      if (channel.Pen.style() == Qt::SolidLine) {
        for (std::size_t i = 1; i < pixels.size(); ++i) painter->drawLine(pixels[i - 1], pixels[i]);
      } else {
        // A dashed line in one stroke, so that its dashes run on from point
        // to point instead of starting again at each.
        painter->drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
      }
      if (pointsShown_) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(channel.Pen.color());
        for (const QPointF& p : pixels)
          painter->drawEllipse(p, channel.PointRadius, channel.PointRadius);
      }
      painter->restore();
    }
    if (marks_) {
      painter->save();
      painter->setClipRect(clip);
      marks_(*painter, c, *mapping);
      painter->restore();
    }
  }
}

}  // namespace kestrovan::ui
