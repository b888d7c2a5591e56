#pragma once

// Reads the chart as Qt shows it: its series, axes and scene items (the
// lines are those of its plot item), found by their look (each channel has
// its colour from the style table). Tests see the chart through this, not
// through members of its own.
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_plot_item.h"
#include "ui/chart/chart_readout.h"
#include "ui/chart/chart_style.h"
#include "ui/chart/chart_viewport.h"

namespace kestrovan::ui::testing {

// A legend line's swatch: the colour and stroke of the lines it names.
struct LegendSwatch {
  QColor Colour;
  Qt::PenStyle Stroke = Qt::NoPen;
};

class ChartProbe {
 public:
  explicit ChartProbe(QChartView* view) : view_(view), chart_(view->chart()) {}

  // One line drawn for a channel: its points, and what it shares with the
  // channel's series (name, colour, y axis). Named as a Qt line series'.
  struct DrawnLine {
    QString Name;
    QColor Colour;
    QList<QPointF> Points;
    bool PointsShown = false;
    QValueAxis* YAxis = nullptr;

    qsizetype count() const { return Points.size(); }
    const QList<QPointF>& points() const { return Points; }
    QPointF at(qsizetype i) const { return Points.at(i); }
    bool pointsVisible() const { return PointsShown; }
    QColor color() const { return Colour; }
    QString name() const { return Name; }
    bool operator==(const DrawnLine&) const = default;
  };

  // The item that draws every channel's lines and points.
  const ChartPlotItem* Plot() const {
    for (QGraphicsItem* item : view_->scene()->items()) {
      if (const auto* plot = dynamic_cast<const ChartPlotItem*>(item)) return plot;
    }
    return nullptr;
  }
  // How many times the chart changed what it draws.
  unsigned Drawings() const { return Plot() != nullptr ? Plot()->Drawings() : 0; }

  // The series of the i-th plotted channel: its name, colour and y axis (it
  // draws nothing itself). Null when that channel is not plotted.
  QLineSeries* SeriesOf(int channel) const {
    for (QAbstractSeries* s : chart_->series()) {
      auto* line = qobject_cast<QLineSeries*>(s);
      if (line != nullptr && s->type() == QAbstractSeries::SeriesTypeLine && s->isVisible() &&
          line->color() == Colour(channel))
        return line;
    }
    return nullptr;
  }
  // The lines shown of the i-th plotted channel (one per pass on the time
  // scale); a plotted channel without any point has one empty line.
  std::vector<DrawnLine> LinesOf(int channel) const {
    std::vector<DrawnLine> lines;
    QLineSeries* series = SeriesOf(channel);
    if (series == nullptr) return lines;
    DrawnLine shared;
    shared.Name = series->name();
    shared.Colour = series->color();
    for (QAbstractAxis* axis : series->attachedAxes()) {
      if (axis->orientation() == Qt::Vertical) shared.YAxis = static_cast<QValueAxis*>(axis);
    }
    const ChartPlotItem* plot = Plot();
    if (plot != nullptr && static_cast<std::size_t>(channel) < plot->Lines().size()) {
      shared.PointsShown = plot->PointsShown();
      for (const QList<QPointF>& points : plot->Lines()[static_cast<std::size_t>(channel)]) {
        if (points.isEmpty()) continue;
        DrawnLine line = shared;
        line.Points = points;
        lines.push_back(line);
      }
    }
    if (lines.empty()) lines.push_back(shared);
    return lines;
  }
  // How many channels the chart shows.
  int ChannelCount() const {
    int n = 0;
    while (n < ChannelChart::kMaxChannels && !LinesOf(n).empty()) ++n;
    return n;
  }
  // The names of the plotted channels, in plotting order.
  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < ChannelCount(); ++i) names << LinesOf(i).front().name();
    return names;
  }
  // The points of the i-th channel, pass after pass.
  QList<QPointF> Points(int channel = 0) const {
    QList<QPointF> points;
    for (const DrawnLine& line : LinesOf(channel)) points += line.points();
    return points;
  }
  // The point drawn at frame `frame` (x on the evenly spaced axis) or at
  // that BusTime (to scale).
  QPointF PointAtX(double x, int channel = 0) const {
    for (const QPointF& p : Points(channel)) {
      if (p.x() == x) return p;
    }
    ADD_FAILURE() << "no point at x " << x;
    return {};
  }
  QScatterSeries* HollowPointsOf(int channel) const {
    for (QAbstractSeries* s : chart_->series()) {
      auto* points = qobject_cast<QScatterSeries*>(s);
      // The chart keeps an emptied series for the next frames that need it.
      if (points != nullptr && points->borderColor() == Colour(channel) && points->count() > 0)
        return points;
    }
    return nullptr;
  }

  // The x axis in view: frames along x, or BusTime to scale (null when the
  // other one shows).
  QCategoryAxis* FrameAxis() const { return XAxisNamed("FrameAxis"); }
  QCategoryAxis* TimeAxis() const { return XAxisNamed("TimeAxis"); }
  bool TimeToScale() const { return TimeAxis() != nullptr; }
  QValueAxis* YAxisOf(int channel) const {
    const auto lines = LinesOf(channel);
    return lines.empty() ? nullptr : lines.front().YAxis;
  }
  // The x range in view.
  XRange View() const {
    const QValueAxis* x = TimeToScale() ? TimeAxis() : FrameAxis();
    return x == nullptr ? XRange{} : XRange{x->min(), x->max()};
  }
  // The frames along x while the whole log is in view (evenly spaced).
  int FramesAlongX() const { return static_cast<int>(std::lround(View().Width())); }

  // Where the point of value `value` of the i-th channel is drawn, in the
  // view's pixels.
  QPointF PixelOf(const QPointF& value, int channel = 0) const {
    const QPointF inChart = chart_->mapToPosition(value, SeriesOf(channel));
    return view_->mapFromScene(chart_->mapToScene(inChart));
  }
  QPoint PixelAtX(double x, int channel = 0) const {
    return PixelOf(PointAtX(x, channel), channel).toPoint();
  }

  // The legend's lines, top to bottom.
  QStringList Legend() const {
    std::vector<QGraphicsSimpleTextItem*> texts;
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
      if (text != nullptr && text->isVisible() && text->parentItem() == chart_) {
        texts.push_back(text);
      }
    }
    std::sort(texts.begin(), texts.end(),
              [](auto* a, auto* b) { return a->pos().y() < b->pos().y(); });
    QStringList lines;
    for (auto* text : texts) lines << text->text();
    return lines;
  }
  // The swatch beside each line of the legend, top to bottom: a short line in
  // the colour and stroke it stands for (none where a line has no such swatch).
  std::vector<LegendSwatch> LegendSwatches() const {
    std::vector<std::pair<QGraphicsSimpleTextItem*, LegendSwatch>> lines;
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
      if (text != nullptr && text->isVisible() && text->parentItem() == chart_)
        lines.push_back({text, {}});
    }
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.first->pos().y() < b.first->pos().y(); });
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* swatch = dynamic_cast<QGraphicsLineItem*>(item);
      if (swatch == nullptr || !swatch->isVisible() || swatch->parentItem() != chart_) continue;
      const QLineF line = swatch->line().translated(swatch->pos());
      if (line.dy() != 0) continue;  // the marker stands upright
      for (auto& [text, found] : lines) {
        const QRectF box = text->mapRectToParent(text->boundingRect());
        if (line.y1() > box.top() && line.y1() < box.bottom() && line.x2() <= box.left())
          found = {swatch->pen().color(), swatch->pen().style()};
      }
    }
    std::vector<LegendSwatch> swatches;
    for (const auto& line : lines) swatches.push_back(line.second);
    return swatches;
  }
  // Where the legend's lines and the axes' labels and titles are drawn, in
  // the scene (Qt Charts draws axis texts as text items of their own).
  std::vector<QRectF> LegendBoxes() const {
    std::vector<QRectF> boxes;
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
      if (text != nullptr && text->isVisible() && text->parentItem() == chart_)
        boxes.push_back(text->sceneBoundingRect());
    }
    return boxes;
  }
  std::vector<QRectF> AxisTextBoxes() const {
    std::vector<QRectF> boxes;
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (text != nullptr && text->isVisible() && !text->toPlainText().trimmed().isEmpty())
        boxes.push_back(text->sceneBoundingRect());
    }
    return boxes;
  }
  // The read-out in view, or "".
  QString Readout() const {
    for (QGraphicsItem* item : view_->scene()->items()) {
      if (auto* readout = dynamic_cast<ChartReadout*>(item)) return readout->Text();
    }
    return QString();
  }
  // The marker's x in the view's pixels, or -1 when it is not shown.
  double MarkerX() const {
    for (QGraphicsItem* item : view_->scene()->items()) {
      auto* line = dynamic_cast<QGraphicsLineItem*>(item);
      if (line != nullptr && line->pen().color() == QColor(chart_style::kMarkerColour)) {
        if (!line->isVisible()) return -1;
        return view_->mapFromScene(chart_->mapToScene(line->line().p1())).x();
      }
    }
    return -1;
  }

 private:
  QCategoryAxis* XAxisNamed(const char* name) const {
    for (QAbstractAxis* axis : chart_->axes(Qt::Horizontal)) {
      if (axis->isVisible() && axis->objectName() == QLatin1String(name)) {
        return qobject_cast<QCategoryAxis*>(axis);
      }
    }
    return nullptr;
  }
  static QColor Colour(int channel) {
    return chart_style::ChannelColour(static_cast<std::size_t>(channel));
  }
  QChartView* view_;
  QChart* chart_;
};

}  // namespace kestrovan::ui::testing
