#include "ui/chart/channel_chart.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/chart/chart_axes.h"
#include "ui/chart/chart_series.h"
#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui {

namespace {

// A point counts as under the pointer within this many pixels.
constexpr double kHitRadius = 8;

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : ChartView(new QChart(), parent), overlay_(std::make_unique<ChartOverlay>(chart())) {
  TakeGestures(*this);
  setRenderHint(QPainter::Antialiasing);
  // A series removed by a new plot leaves no pixels behind only when the
  // whole view is repainted; partial updates miss where the old line was.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  QChart* c = chart();
  c->legend()->hide();
  c->setBackgroundRoundness(0);
  const int m = chart_style::kMargin;
  c->setMargins(QMargins(m, m, m, m));
  c->setLocalizeNumbers(true);

  timeToScaleAction_ = new QAction(QStringLiteral("Time to Scale"), this);
  timeToScaleAction_->setObjectName(QStringLiteral("MenuTimeToScale"));
  timeToScaleAction_->setCheckable(true);
  connect(timeToScaleAction_, &QAction::toggled, this, &ChannelChart::SetTimeToScale);
  showWholeLogAction_ = new QAction(QStringLiteral("Show Whole Log"), this);
  showWholeLogAction_->setObjectName(QStringLiteral("ResetZoom"));
  connect(showWholeLogAction_, &QAction::triggered, this, &ChannelChart::ResetView);

  connect(c, &QChart::plotAreaChanged, this, [this] {
    ShowPointsWhenApart();
    UpdateMarker();
  });
}

ChannelChart::~ChannelChart() = default;

const std::vector<ChartRow>& ChannelChart::Rows() const {
  static const std::vector<ChartRow> kNone;
  return channels_.empty() ? kNone : channels_.front().Rows;
}

void ChannelChart::Clear() {
  // Series go; the axes stay and are used again. An axis removed from a
  // chart leaves its grid and labels on screen until the event loop deletes
  // them, so a replot within one handler would show both.
  chart()->removeAllSeries();
  lines_.clear();
  yAxes_.clear();
  yAxisOfChannel_.clear();
  HideReadout();
}

QValueAxis* ChannelChart::YAxisSlot(std::size_t slot) {
  while (yPool_.size() <= slot) {
    QValueAxis* y = chart_series::CreateValueAxis();
    chart()->addAxis(y, yPool_.empty() ? Qt::AlignLeft : Qt::AlignRight);
    if (yPool_.empty()) defaultTitleBrush_ = y->titleBrush();
    yPool_.push_back(y);
  }
  return yPool_[slot];
}

void ChannelChart::ShowAxesInUse() {
  const bool any = !channels_.empty();
  if (xAxis_ != nullptr) xAxis_->setVisible(any && !timeToScale_);
  if (timeAxis_ != nullptr) timeAxis_->setVisible(any && timeToScale_);
  for (QValueAxis* y : yPool_) {
    y->setVisible(std::find(yAxes_.begin(), yAxes_.end(), y) != yAxes_.end());
  }
}

void ChannelChart::PlotChannels(std::vector<ChartChannel> channels) {
  if (channels.size() > static_cast<std::size_t>(kMaxChannels)) channels.resize(kMaxChannels);
  // A followed log past the frames the window keeps, or a look that found
  // nothing new, hands in the same data: nothing on the chart changes.
  if (!channels_.empty() && channels == channels_) return;
  const bool keepView = !channels_.empty() && !channels.empty() &&
                        SameFrames(channels_.front().Rows, channels.front().Rows);
  const bool grew = !channels_.empty() && !channels.empty() &&
                    FramesGrew(channels_.front().Rows, channels.front().Rows);
  const bool keepY = grew && yFixed_;
  const XRange before = viewport_.View();
  Clear();
  channels_ = std::move(channels);
  QChart* c = chart();
  c->setLocale(ChartLocale(decimalSeparator_));
  if (Rows().empty()) {
    channels_.clear();
    ShowAxesInUse();
    c->setTitle(QStringLiteral("No frames to plot"));
    UpdateLegend();
    UpdateMarker();
    viewport()->update();
    return;
  }
  c->setTitle(QString());
  Build();
  yFixed_ = keepY;
  if (keepView) {
    Viewport().SetView(before.Low, before.High);
    ApplyView();
  } else if (grew) {
    Viewport().Grow(FullRangeOf(Rows(), timeToScale_));
    ApplyView();
  } else {
    ResetView();
  }
  UpdateLegend();
  viewport()->update();
}

double ChannelChart::XOf(const ChartRow& row) const {
  return kestrovan::ui::XOf(row, timeToScale_);
}

ChartViewport& ChannelChart::Viewport() {
  const QRectF plot = chart()->plotArea();
  viewport_.SetPlotPixels(plot.left(), plot.width());
  return viewport_;
}

void ChannelChart::Build() {
  QChart* c = chart();
  BuildXAxis();
  QAbstractAxis* x = timeToScale_ ? static_cast<QAbstractAxis*>(timeAxis_) : xAxis_;

  std::vector<QString> units;  // one y axis per unit, in order of first use
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const ChartChannel& channel = channels_[i];
    const QColor colour = chart_style::ChannelColour(i);

    const auto found = std::find(units.begin(), units.end(), channel.Unit);
    QValueAxis* y = nullptr;
    if (found == units.end()) {
      units.push_back(channel.Unit);
      y = YAxisSlot(yAxes_.size());
      y->setTitleText(channel.Unit);
      y->setTitleBrush(defaultTitleBrush_);
      yAxes_.push_back(y);
    } else {
      y = yAxes_[static_cast<std::size_t>(found - units.begin())];
    }
    yAxisOfChannel_.push_back(y);

    // One line per pass on the time scale, so no line crosses a pass gap;
    // evenly spaced, the line joins every measured value. A frame that is
    // not whole keeps its point, drawn hollow over the line.
    std::vector<QLineSeries*> lines;
    QList<QPointF> hollowPoints;
    for (const RowIndices& indices : LinesOfRows(channel.Rows, timeToScale_)) {
      QList<QPointF> points;
      for (std::size_t r : indices) {
        const ChartRow& row = channel.Rows[r];
        points.append(QPointF(XOf(row), *row.Value));
        if (!row.Whole) hollowPoints.append(points.back());
      }
      QLineSeries* line = chart_series::CreateLine(channel.Name, colour, points);
      c->addSeries(line);
      line->attachAxis(x);
      line->attachAxis(y);
      lines.push_back(line);
    }
    lines_.push_back(std::move(lines));

    if (!hollowPoints.isEmpty()) {
      QScatterSeries* hollow = chart_series::CreateHollowPoints(colour, hollowPoints);
      c->addSeries(hollow);
      hollow->attachAxis(x);
      hollow->attachAxis(y);
    }
  }
  // With several units, each axis title takes the colour of its first series.
  if (yAxes_.size() > 1) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      QValueAxis* y = yAxisOfChannel_[i];
      if (std::find(yAxisOfChannel_.begin(), yAxisOfChannel_.begin() + static_cast<long>(i), y) ==
          yAxisOfChannel_.begin() + static_cast<long>(i)) {
        y->setTitleBrush(chart_style::ChannelColour(i));
      }
    }
  }
  ShowAxesInUse();
}

void ChannelChart::BuildXAxis() {
  if (xAxis_ != nullptr) return;
  xAxis_ = chart_series::CreateFrameAxis();
  chart()->addAxis(xAxis_, Qt::AlignBottom);
  timeAxis_ = chart_series::CreateTimeAxis();
  chart()->addAxis(timeAxis_, Qt::AlignBottom);
}

void ChannelChart::ResetView() {
  yFixed_ = false;
  viewport_.SetLimits(FullRangeOf(Rows(), timeToScale_),
                      timeToScale_ ? kMinSecondsInView : kMinRowsInView);
  ApplyView();
}

void ChannelChart::ZoomAtPixel(double x, double notches) {
  yFixed_ = false;
  Viewport().ZoomAtPixel(x, notches);
  ApplyView();
}

void ChannelChart::PanByPixels(double dx) {
  if (chart()->plotArea().width() <= 0) return;
  yFixed_ = false;
  Viewport().PanByPixels(dx);
  ApplyView();
}

void ChannelChart::ZoomToBox(const QRectF& box, bool alsoY) {
  // The box's y in every axis's values, read before the x range changes.
  const QRectF plot = chart()->plotArea();
  std::vector<std::pair<double, double>> yRanges;
  for (QValueAxis* axis : yAxes_) {
    const double span = axis->max() - axis->min();
    const double top = axis->min() + (plot.bottom() - box.top()) / plot.height() * span;
    const double bottom = axis->min() + (plot.bottom() - box.bottom()) / plot.height() * span;
    yRanges.emplace_back(bottom, top);
  }
  yFixed_ = alsoY;
  Viewport().ZoomToPixels(box.left(), box.right());
  ApplyView();
  if (alsoY) {
    for (std::size_t i = 0; i < yAxes_.size(); ++i) {
      chart_axes::SetYRange(yAxes_[i], yRanges[i].first, yRanges[i].second);
    }
    UpdateMarker();
  }
}

void ChannelChart::ApplyView() {
  if (channels_.empty()) {
    UpdateMarker();
    return;
  }
  const XRange view = viewport_.View();
  const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width();
  if (timeToScale_) {
    timeAxis_->setRange(view.Low, view.High);
    chart_axes::LabelTimes(timeAxis_, view, plotWidth);
  } else {
    xAxis_->setRange(view.Low, view.High);
    chart_axes::LabelFrames(xAxis_, Rows(), view, width(), plotWidth);
  }
  if (!yFixed_) FitY();
  ShowPointsWhenApart();
  HideReadout();
  UpdateMarker();
}

void ChannelChart::ShowPointsWhenApart() {
  // The read-out and a click find a point all the same.
  const bool apart =
      PointsStandApart(Rows(), viewport_.View(), timeToScale_, chart()->plotArea().width());
  for (const auto& lines : lines_) {
    for (QLineSeries* line : lines) {
      if (line->pointsVisible() != apart) line->setPointsVisible(apart);
    }
  }
}

void ChannelChart::FitY() {
  for (QValueAxis* axis : yAxes_) {
    std::vector<const std::vector<ChartRow>*> onAxis;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      if (yAxisOfChannel_[i] == axis) onAxis.push_back(&channels_[i].Rows);
    }
    // Every change of an axis lays the whole chart out again: change only
    // what differs.
    const NiceRange nice = FitValues(onAxis, viewport_.View(), timeToScale_);
    if (axis->tickCount() != nice.Ticks) axis->setTickCount(nice.Ticks);
    chart_axes::SetYRange(axis, nice.Low, nice.High);
  }
}

QPointF ChannelChart::ValueOf(const ChartPoint& point) const {
  const ChartRow& row = channels_.at(static_cast<std::size_t>(point.Channel))
                            .Rows.at(static_cast<std::size_t>(point.Row));
  return QPointF(XOf(row), row.Value.value_or(0));
}

QPointF ChannelChart::PixelOf(const ChartPoint& point) const {
  QLineSeries* line = lines_.at(static_cast<std::size_t>(point.Channel)).front();
  return mapFromScene(chart()->mapToScene(chart()->mapToPosition(ValueOf(point), line)));
}

QPointF ChannelChart::ChartPosition(const QPointF& viewPos) const {
  return chart()->mapFromScene(mapToScene(viewPos.toPoint()));
}

QPoint ChannelChart::GlobalPosition(const QPointF& viewPos) const {
  return mapToGlobal(viewPos.toPoint());
}

QRectF ChannelChart::PlotArea() const {
  return chart()->plotArea();
}

ChartPoint ChannelChart::PointAt(const QPointF& viewPos) const {
  ChartPoint best;
  double bestDistance = kHitRadius;
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const auto& rows = channels_[c].Rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r].Value || !viewport_.View().Contains(XOf(rows[r]))) continue;
      const QPointF p = PixelOf({static_cast<int>(c), static_cast<int>(r)});
      const double distance = std::hypot(p.x() - viewPos.x(), p.y() - viewPos.y());
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = {static_cast<int>(c), static_cast<int>(r)};
      }
    }
  }
  return best;
}

QString ChannelChart::ReadoutFor(int channel, int row, bool explain) const {
  const ChartChannel& c = channels_.at(static_cast<std::size_t>(channel));
  const ChartRow& r = c.Rows.at(static_cast<std::size_t>(row));
  const QString text = ReadoutText(c, r, channels_.size() > 1);
  return explain && !r.Explanation.isEmpty() ? text + QLatin1Char('\n') + r.Explanation : text;
}

ChartPoint ChannelChart::ReadoutShown() const {
  return overlay_->Readout().Shown();
}

void ChannelChart::ShowReadout(const ChartPoint& point, bool explain) {
  readoutExplains_ = explain;
  overlay_->Readout().Show(point, ReadoutFor(point.Channel, point.Row, explain), ValueOf(point),
                           lines_.at(static_cast<std::size_t>(point.Channel)).front(), font());
  // The read-out stands in the chart; the chart's own tooltip must not cover it.
  QToolTip::hideText();
}

void ChannelChart::HideReadout() {
  readoutExplains_ = false;
  overlay_->Readout().Hide();
}

void ChannelChart::ShowZoomBox(const QRectF& box) {
  overlay_->ShowZoomBox(box);
}

void ChannelChart::HideZoomBox() {
  overlay_->HideZoomBox();
}

void ChannelChart::ChoosePoint(const ChartPoint& point) {
  emit FrameChosen(channels_.at(static_cast<std::size_t>(point.Channel))
                       .Rows.at(static_cast<std::size_t>(point.Row))
                       .Frame);
}

void ChannelChart::OpenMenu(const QPoint& globalPos) {
  if (menu_ != nullptr) menu_->popup(globalPos);
}

void ChannelChart::SetMarkedFrame(int frame) {
  markedFrame_ = frame;
  UpdateMarker();
}

void ChannelChart::UpdateMarker() {
  const auto& rows = Rows();
  const QRectF plot = chart()->plotArea();
  if (markedFrame_ >= 1 && markedFrame_ <= static_cast<int>(rows.size()) && plot.width() > 0) {
    const double x = XOf(rows[static_cast<std::size_t>(markedFrame_ - 1)]);
    if (viewport_.View().Contains(x)) {
      const double px = Viewport().PixelOf(x);
      overlay_->SetMarker(QLineF(px, plot.top(), px, plot.bottom()));
      return;
    }
  }
  overlay_->SetMarker(std::nullopt);
}

void ChannelChart::UpdateLegend() {
  std::vector<ChartOverlay::LegendLine> lines;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    lines.push_back({chart_style::ChannelColour(i), LegendLine(channels_[i], decimalSeparator_)});
  }
  const int legendHeight = overlay_->SetLegend(lines, font());
  const int m = chart_style::kMargin;
  chart()->setMargins(QMargins(m, m + legendHeight, m, m));
}

void ChannelChart::SetTimeToScale(bool on) {
  if (timeToScaleAction_->isChecked() != on) timeToScaleAction_->setChecked(on);
  if (timeToScale_ == on) return;
  timeToScale_ = on;
  std::vector<ChartChannel> channels = std::move(channels_);
  channels_.clear();
  PlotChannels(std::move(channels));
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  if (!channels_.empty()) ApplyView();
}

ChartOverlay::HiddenForExport ChannelChart::OverlayHiddenForExport() {
  return ChartOverlay::HiddenForExport(*overlay_);
}

}  // namespace kestrovan::ui
