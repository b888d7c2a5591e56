/*
 * Plots up to kMaxChannels channels of frame rows against either frame order or bus time, and
 * handles panning, wheel and box zoom, a hover read-out, a frame marker, a legend and image
 * export. PlotChannels stores the channels and clears the old series; Build then makes line and
 * scatter series on one x axis and on y axes taken from a pool kept across plots. ApplyView pushes
 * viewport_'s x range onto the axes, refits y unless a box zoom fixed it, and refreshes the
 * overlays. The marker, band and read-out are chart children drawn above the series. drag_ is set
 * on press, read on move and cleared on release.
 */
#include "ui/channel_chart.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "report/number_format.h"

namespace kestrovan::ui {

namespace {

// A point counts as under the pointer within this many pixels.
constexpr double kHitRadius = 8;
// A press that moves less than this is a click, not a drag.
constexpr double kDragThreshold = 4;
// Pixel sizes of a line's own points and of the larger hollow circles drawn over frames that are
// not whole.
constexpr int kMarkerSize = 5;
constexpr int kHollowMarkerSize = 7;

// The series colours in plotting order; the first is the chart's usual blue.
const QColor kSeriesColours[ChannelChart::kMaxChannels] = {
    QColor(0x20, 0x9F, 0xDF), QColor(0xE0, 0x6C, 0x1B), QColor(0x2E, 0x8B, 0x3A),
    QColor(0x8E, 0x44, 0xAD)};
const QColor kMarkerColour(0xC0, 0x00, 0x00);

// Overlay items stand above the series.
constexpr qreal kOverlayZ = 100;

}  // namespace

// The view owns the chart handed to its constructor; a chart set later with
// setChart() would leave the view's default chart behind, unowned.
ChannelChart::ChannelChart(QWidget* parent) : QChartView(new QChart(), parent) {
  setRenderHint(QPainter::Antialiasing);
  // A series removed by a new plot leaves no pixels behind only when the
  // whole view is repainted; partial updates miss where the old line was.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  // Tracking on both the view and its viewport lets move events arrive with no button held, which
  // the hover read-out in mouseMoveEvent needs.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Click focus lets Escape reach keyPressEvent once the chart has been clicked.
  setFocusPolicy(Qt::ClickFocus);
  QChart* c = chart();
  c->legend()->hide();
  c->setBackgroundRoundness(0);
  c->setMargins(QMargins(4, 4, 4, 4));
  // Axis labels follow the chart locale, which PlotChannels sets from decimalSeparator_ on each
  // plot.
  c->setLocalizeNumbers(true);

  // A child of the chart, so its line is in chart coordinates; UpdateOverlay places it from the
  // marked frame.
  marker_ = new QGraphicsLineItem(c);
  marker_->setPen(QPen(kMarkerColour, 1, Qt::DashLine));
  marker_->setZValue(kOverlayZ);
  marker_->hide();

  // The rectangle of a box zoom, shown only while a band drag moves; it stands above the marker.
  band_ = new QGraphicsRectItem(c);
  band_->setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
  band_->setBrush(QColor(0x20, 0x9F, 0xDF, 0x30));
  band_->setZValue(kOverlayZ + 1);
  band_->hide();

  // The read-out box stands highest; its text is a child, so the text's position is relative to
  // the box.
  readoutBox_ = new QGraphicsRectItem(c);
  readoutBox_->setPen(QPen(QColor(0x80, 0x80, 0x80)));
  readoutBox_->setBrush(QColor(0xFF, 0xFF, 0xE1));
  readoutBox_->setZValue(kOverlayZ + 2);
  readoutText_ = new QGraphicsSimpleTextItem(readoutBox_);
  readoutBox_->hide();

  timeToScaleAction_ = new QAction(QStringLiteral("Time to Scale"), this);
  timeToScaleAction_->setObjectName(QStringLiteral("MenuTimeToScale"));
  timeToScaleAction_->setCheckable(true);
  // SetTimeToScale only calls setChecked when the state differs, so this connection does not loop.
  connect(timeToScaleAction_, &QAction::toggled, this, &ChannelChart::SetTimeToScale);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("ChartMenu"));
  struct Entry {
    const char* name;
    const char* caption;
  };
  // No handler is connected to these four actions in the constructor; each gets an object name to
  // be found by.
  for (const Entry& e :
       {Entry{"SaveChartPng", "Save Chart as PNG..."},
        Entry{"SaveChartSvg", "Save Chart as SVG..."}, Entry{"CopyChart", "Copy Chart"},
        Entry{"ExportShownChannels", "Export Shown Channels as CSV..."}}) {
    QAction* action = menu_->addAction(QLatin1String(e.caption));
    action->setObjectName(QLatin1String(e.name));
  }
  menu_->addSeparator();
  menu_->addAction(timeToScaleAction_);
  QAction* reset = menu_->addAction(QStringLiteral("Show Whole Log"));
  reset->setObjectName(QStringLiteral("ResetZoom"));
  connect(reset, &QAction::triggered, this, &ChannelChart::ResetView);

  // Point visibility depends on the plot width, and the marker's pixel depends on the plot area,
  // so both are redone whenever layout moves the plot area, such as after a resize or a change of
  // legend margins.
  connect(c, &QChart::plotAreaChanged, this, [this] {
    ShowPointsWhenApart();
    UpdateOverlay();
  });
}

// The first channel's rows drive the x range, the labels, the marker and ReadoutAt; a static empty
// vector lets a reference be returned when nothing is plotted.
const std::vector<ChartRow>& ChannelChart::Rows() const {
  static const std::vector<ChartRow> kNone;
  return channels_.empty() ? kNone : channels_.front().Rows;
}

QLineSeries* ChannelChart::Series() const {
  return lines_.empty() || lines_.front().empty() ? nullptr : lines_.front().front();
}

// Returns a copy of the channel's segment pointers, or an empty vector for an index out of range.
std::vector<QLineSeries*> ChannelChart::LinesOf(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(lines_.size())) return {};
  return lines_[static_cast<std::size_t>(channel)];
}

QScatterSeries* ChannelChart::HollowPointsOf(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(hollow_.size())) return nullptr;
  return hollow_[static_cast<std::size_t>(channel)];
}

QValueAxis* ChannelChart::YAxis() const {
  return YAxisOf(0);
}

QValueAxis* ChannelChart::YAxisOf(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(yAxisOfChannel_.size())) return nullptr;
  return yAxisOfChannel_[static_cast<std::size_t>(channel)];
}

// Clearing yAxes_ and yAxisOfChannel_ only forgets which pool axes are in use; yPool_ keeps them.
// The read-out is hidden because hovered_ indexes rows that are about to go.
void ChannelChart::Clear() {
  // Series go; the axes stay and are used again. An axis removed from a
  // chart leaves its grid and labels on screen until the event loop deletes
  // them, so a replot within one handler would show both.
  chart()->removeAllSeries();
  lines_.clear();
  hollow_.clear();
  yAxes_.clear();
  yAxisOfChannel_.clear();
  HideReadout();
}

// Each getter returns its axis only while it is the x axis in use and something is plotted,
// otherwise null.
QCategoryAxis* ChannelChart::XAxis() const {
  return timeToScale_ || channels_.empty() ? nullptr : xAxis_;
}

QValueAxis* ChannelChart::TimeAxis() const {
  return !timeToScale_ || channels_.empty() ? nullptr : timeAxis_;
}

// Grows the pool on demand and returns the axis at that slot. The first axis goes on the left,
// every later one on the right; asking for slot 2 from an empty pool makes three axes, left, right
// and right. The first axis's title brush is remembered so Build can restore it after a plot with
// several units coloured the titles.
QValueAxis* ChannelChart::YAxisSlot(std::size_t slot) {
  while (yPool_.size() <= slot) {
    auto* y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%.6g"));
    chart()->addAxis(y, yPool_.empty() ? Qt::AlignLeft : Qt::AlignRight);
    if (yPool_.empty()) defaultTitleBrush_ = y->titleBrush();
    yPool_.push_back(y);
  }
  return yPool_[slot];
}

// Pool axes not used by this plot are hidden rather than removed, for the reason Clear gives.
void ChannelChart::ShowAxesInUse() {
  const bool any = !channels_.empty();
  if (xAxis_ != nullptr) xAxis_->setVisible(any && !timeToScale_);
  if (timeAxis_ != nullptr) timeAxis_->setVisible(any && timeToScale_);
  for (QValueAxis* y : yPool_) {
    y->setVisible(std::find(yAxes_.begin(), yAxes_.end(), y) != yAxes_.end());
  }
}

// Plots one channel with the given unit and no name.
void ChannelChart::Plot(std::vector<ChartRow> rows, const QString& unit) {
  ChartChannel channel;
  channel.Unit = unit;
  channel.Rows = std::move(rows);
  std::vector<ChartChannel> channels;
  channels.push_back(std::move(channel));
  PlotChannels(std::move(channels));
}

void ChannelChart::PlotChannels(std::vector<ChartChannel> channels) {
  // Channels beyond kMaxChannels are dropped; the colour table has exactly that many entries.
  if (channels.size() > static_cast<std::size_t>(kMaxChannels)) channels.resize(kMaxChannels);
  // The view is kept only when the old and new first channels have the same frames; the old range
  // is read here and applied after the rebuild.
  const bool keepView = !channels_.empty() && !channels.empty() &&
                        SameFrames(channels_.front().Rows, channels.front().Rows);
  const auto [low, high] = ViewRange();
  Clear();
  channels_ = std::move(channels);
  QChart* c = chart();
  c->setLocale(ChartLocale(decimalSeparator_));
  // An empty first channel ends the plot: the rest are discarded, so channels_ stays empty and
  // every later step sees nothing plotted.
  if (Rows().empty()) {
    channels_.clear();
    ShowAxesInUse();
    c->setTitle(QStringLiteral("No frames to plot"));
    UpdateLegend();
    UpdateOverlay();
    viewport()->update();
    return;
  }
  c->setTitle(QString());
  Build();
  // A new plot always starts with y fitted to the values, even when the x view is kept.
  yFixed_ = false;
  if (keepView) {
    SetView(low, high);
  } else {
    ResetView();
  }
  UpdateLegend();
  viewport()->update();
}

double ChannelChart::XOf(const ChartRow& row) const {
  return kestrovan::ui::XOf(row, timeToScale_);
}

// The plot area moves with layout, so every access refreshes the pixel mapping first; the const
// overload updates viewport_ too.
ChartViewport& ChannelChart::Viewport() {
  const QRectF plot = chart()->plotArea();
  viewport_.SetPlotPixels(plot.left(), plot.width());
  return viewport_;
}

const ChartViewport& ChannelChart::Viewport() const {
  const QRectF plot = chart()->plotArea();
  viewport_.SetPlotPixels(plot.left(), plot.width());
  return viewport_;
}

// Reads viewport_ directly without refreshing pixels, since only the x values are needed.
std::pair<double, double> ChannelChart::ViewRange() const {
  return {viewport_.View().Low, viewport_.View().High};
}

void ChannelChart::Build() {
  QChart* c = chart();
  BuildXAxis();
  QAbstractAxis* x = timeToScale_ ? static_cast<QAbstractAxis*>(timeAxis_) : xAxis_;

  // Units are matched exactly as strings, so ["V", "A", "V"] gives the first and third channels
  // pool slot 0 on the left, and the second slot 1 on the right.
  std::vector<QString> units;  // one y axis per unit, in order of first use
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const ChartChannel& channel = channels_[i];
    const QColor colour = kSeriesColours[i];

    const auto found = std::find(units.begin(), units.end(), channel.Unit);
    QValueAxis* y = nullptr;
    if (found == units.end()) {
      units.push_back(channel.Unit);
      y = YAxisSlot(yAxes_.size());
      y->setTitleText(channel.Unit);
      // Restores the default title colour, which an earlier multi-unit plot may have changed.
      y->setTitleBrush(defaultTitleBrush_);
      yAxes_.push_back(y);
    } else {
      y = yAxes_[static_cast<std::size_t>(found - units.begin())];
    }
    yAxisOfChannel_.push_back(y);

    // One line per pass on the time scale, so no line crosses a pass gap;
    // evenly spaced, the line joins every measured value.
    std::vector<QList<QPointF>> segments;
    QList<QPointF> hollowPoints;
    // The point is built from *row.Value, so each index list from LinesOfRows is relied on to hold
    // only rows that have a value.
    for (const RowIndices& indices : LinesOfRows(channel.Rows, timeToScale_)) {
      QList<QPointF>& segment = segments.emplace_back();
      for (std::size_t r : indices) {
        const ChartRow& row = channel.Rows[r];
        const QPointF point(XOf(row), *row.Value);
        segment.append(point);
        if (!row.Whole) hollowPoints.append(point);
      }
    }
    std::vector<QLineSeries*> lines;
    for (const QList<QPointF>& segment : segments) {
      auto* line = new QLineSeries();
      line->setName(channel.Name);
      line->setColor(colour);
      line->setPointsVisible(false);
      line->setMarkerSize(kMarkerSize);
      // The whole segment is set in one call rather than point by point.
      line->replace(segment);
      c->addSeries(line);
      // Every series of this build goes on the one x axis in use and on its channel's y axis.
      line->attachAxis(x);
      line->attachAxis(y);
      lines.push_back(line);
    }
    lines_.push_back(std::move(lines));

    // A frame that is not whole keeps its point, drawn hollow over the line.
    QScatterSeries* hollow = nullptr;
    if (!hollowPoints.isEmpty()) {
      hollow = new QScatterSeries();
      hollow->setMarkerShape(QScatterSeries::MarkerShapeCircle);
      hollow->setMarkerSize(kHollowMarkerSize);
      hollow->setColor(Qt::white);
      hollow->setBorderColor(colour);
      hollow->replace(hollowPoints);
      c->addSeries(hollow);
      hollow->attachAxis(x);
      hollow->attachAxis(y);
    }
    // A null entry is kept for a channel without hollow points, so hollow_ stays index-aligned
    // with channels_.
    hollow_.push_back(hollow);
  }
  // With several units, each axis title takes the colour of its first series.
  if (yAxes_.size() > 1) {
    // Only the first channel on each axis sets its colour: the find looks for the axis among
    // earlier channels. With units V, A, V, channel 0 colours V blue and channel 1 colours A
    // orange, while channel 2 changes nothing.
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      QValueAxis* y = yAxisOfChannel_[i];
      if (std::find(yAxisOfChannel_.begin(), yAxisOfChannel_.begin() + static_cast<long>(i), y) ==
          yAxisOfChannel_.begin() + static_cast<long>(i)) {
        y->setTitleBrush(kSeriesColours[i]);
      }
    }
  }
  ShowAxesInUse();
}

// Both x axes are made once and kept for the chart's life; switching the scale only changes which
// one is visible and which one series attach to.
void ChannelChart::BuildXAxis() {
  if (xAxis_ != nullptr) return;
  QChart* c = chart();
  // Frames in log order along x; only some frames get their BusTime label
  // so the labels stay legible.
  xAxis_ = new QCategoryAxis();
  xAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // The first category starts at 0.5, below frame 1's x.
  xAxis_->setStartValue(0.5);
  xAxis_->setTitleText(QStringLiteral("BusTime [sec]"));
  c->addAxis(xAxis_, Qt::AlignBottom);
  // BusTime to scale.
  timeAxis_ = new QValueAxis();
  timeAxis_->setLabelFormat(QStringLiteral("%.0f"));
  timeAxis_->setTitleText(QStringLiteral("BusTime [sec]"));
  c->addAxis(timeAxis_, Qt::AlignBottom);
}

std::pair<double, double> ChannelChart::FullRange() const {
  const XRange full = FullRangeOf(Rows(), timeToScale_);
  return {full.Low, full.High};
}

void ChannelChart::SetView(double low, double high) {
  Viewport().SetView(low, high);
  ApplyView();
}

// The limits come from the full range of the first channel's rows, with a minimum span in rows or
// seconds by scale, and the y axes are refitted.
void ChannelChart::ResetView() {
  yFixed_ = false;
  const XRange full = FullRangeOf(Rows(), timeToScale_);
  viewport_.SetLimits(full, timeToScale_ ? kMinSecondsInView : kMinRowsInView);
  ApplyView();
}

void ChannelChart::ZoomAround(double centre, double factor) {
  yFixed_ = false;
  Viewport().ZoomAround(centre, factor);
  ApplyView();
}

void ChannelChart::PanByPixels(double dx) {
  // A plot of zero width gives no pixel-to-value scale, so the pan is skipped.
  if (chart()->plotArea().width() <= 0) return;
  yFixed_ = false;
  Viewport().PanByPixels(dx);
  ApplyView();
}

// With nothing plotted, only the overlay is refreshed. Otherwise the x range goes to the visible
// axis, y is refitted unless a box zoom fixed it, and the read-out is hidden because the points
// move under the pointer.
void ChannelChart::ApplyView() {
  if (channels_.empty()) {
    UpdateOverlay();
    return;
  }
  if (timeToScale_) {
    // The tick count follows the widget width and is set only when it changes, since setting it
    // lays the chart out again.
    const int ticks = TimeTicks(width());
    if (timeAxis_->tickCount() != ticks) timeAxis_->setTickCount(ticks);
    timeAxis_->setRange(viewport_.View().Low, viewport_.View().High);
  } else {
    xAxis_->setRange(viewport_.View().Low, viewport_.View().High);
    RelabelCategories();
  }
  if (!yFixed_) FitY();
  ShowPointsWhenApart();
  HideReadout();
  UpdateOverlay();
}

void ChannelChart::ShowPointsWhenApart() {
  // Dots a pixel or two apart only smear the line (and cost most of a
  // repaint): points are drawn once they stand a few pixels apart. The
  // read-out and a click find a point all the same.
  const bool apart =
      PointsStandApart(Rows(), viewport_.View(), timeToScale_, chart()->plotArea().width());
  for (const auto& lines : lines_) {
    for (QLineSeries* line : lines) {
      if (line->pointsVisible() != apart) line->setPointsVisible(apart);
    }
  }
}

// Labels are rebuilt only when they differ from the axis's current ones.
void ChannelChart::RelabelCategories() {
  // Labels at every step-th frame from frame 1, for the frames in view.
  const auto& rows = Rows();
  std::vector<const ChartRow*> labelled;
  for (std::size_t row : LabelledRows(rows, viewport_.View(), width())) {
    labelled.push_back(&rows[row]);
  }
  const QStringList before = xAxis_->categoriesLabels();
  if (before.size() == static_cast<qsizetype>(labelled.size()) &&
      std::equal(labelled.begin(), labelled.end(), before.begin(),
                 [](const ChartRow* row, const QString& label) { return row->Label == label; })) {
    return;
  }
  // The axis lays its labels out again on every change it signals: make the
  // changes silently and signal the last one only.
  xAxis_->blockSignals(true);
  // Categories are removed by label, so this relies on the earlier labels being distinct.
  for (const QString& label : before) xAxis_->remove(label);
  for (std::size_t i = 0; i + 1 < labelled.size(); ++i) {
    xAxis_->append(labelled[i]->Label, labelled[i]->Frame);
  }
  // Blocked removals send no signal; appending the placeholder and removing it with signals on
  // sends the one change that lays the axis out again. Its end value is the first whole frame in
  // view, at least 1: a view starting at 3.2 puts it at 4.
  if (labelled.empty()) {
    // Nothing to label: one placeholder, taken away with the signal on.
    xAxis_->append(QStringLiteral(" "),
                   std::max(1, static_cast<int>(std::ceil(viewport_.View().Low))));
    xAxis_->blockSignals(false);
    xAxis_->remove(QStringLiteral(" "));
    return;
  }
  xAxis_->blockSignals(false);
  xAxis_->append(labelled.back()->Label, labelled.back()->Frame);
}

// Each y axis is fitted to the values in view of every channel that shares it.
void ChannelChart::FitY() {
  for (QValueAxis* axis : yAxes_) {
    std::vector<const std::vector<ChartRow>*> onAxis;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      if (yAxisOfChannel_[i] == axis) onAxis.push_back(&channels_[i].Rows);
    }
    // Every change of an axis lays the whole chart out again: change only
    // what differs.
    const NiceRange nice = FitValues(onAxis, viewport_.View(), timeToScale_);
    if (axis->min() != nice.Low || axis->max() != nice.High) axis->setRange(nice.Low, nice.High);
    if (axis->tickCount() != nice.Ticks) axis->setTickCount(nice.Ticks);
  }
}

// Maps a row's value onto its channel's y axis in chart coordinates, then converts to view
// coordinates. A row without a value sits at the axis minimum. With y from 0 to 10, plot bottom
// 300 and height 200, the value 2.5 gives y = 300 - 0.25 * 200 = 250.
QPointF ChannelChart::PointPixel(int channel, int row) const {
  const ChartChannel& c = channels_.at(static_cast<std::size_t>(channel));
  const ChartRow& r = c.Rows.at(static_cast<std::size_t>(row));
  const QValueAxis* y = yAxisOfChannel_.at(static_cast<std::size_t>(channel));
  const QRectF plot = chart()->plotArea();
  const double v = r.Value.value_or(y->min());
  const double py = plot.bottom() - (v - y->min()) / (y->max() - y->min()) * plot.height();
  return mapFromScene(chart()->mapToScene(QPointF(Viewport().PixelOf(XOf(r)), py)));
}

// Scans every point in view of every channel and keeps the nearest within kHitRadius pixels;
// because of <=, a tie goes to the later channel or row. Callers treat a channel below zero as no
// hit.
ChannelChart::Hit ChannelChart::HitAt(const QPointF& viewPos) const {
  Hit best;
  double bestDistance = kHitRadius;
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const auto& rows = channels_[c].Rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const ChartRow& row = rows[r];
      if (!row.Value) continue;
      if (!viewport_.View().Contains(XOf(row))) continue;
      const QPointF p = PointPixel(static_cast<int>(c), static_cast<int>(r));
      const double distance = std::hypot(p.x() - viewPos.x(), p.y() - viewPos.y());
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = {static_cast<int>(c), static_cast<int>(r)};
      }
    }
  }
  return best;
}

QString ChannelChart::ReadoutFor(int channel, int row) const {
  const ChartChannel& c = channels_.at(static_cast<std::size_t>(channel));
  const ChartRow& r = c.Rows.at(static_cast<std::size_t>(row));
  // The last argument tells ReadoutText whether more than one channel is plotted.
  return ReadoutText(c, r, channels_.size() > 1);
}

// Compares Frame numbers with x on either scale; a tie keeps the earlier row, so x = 4.5 between
// frames 4 and 5 reads frame 4.
QString ChannelChart::ReadoutAt(double x) const {
  // The nearest row of the first channel that has a value.
  const auto& rows = Rows();
  int best = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Value) continue;
    if (best < 0 ||
        std::abs(rows[i].Frame - x) < std::abs(rows[static_cast<std::size_t>(best)].Frame - x)) {
      best = static_cast<int>(i);
    }
  }
  return best < 0 ? QString() : ReadoutFor(0, best);
}

QString ChannelChart::ShownReadout() const {
  return readoutBox_->isVisible() ? readoutText_->text() : QString();
}

// The box is the text's size plus 8 by 4 pixels, with the text inset 4 by 2.
void ChannelChart::ShowReadout(const Hit& hit) {
  hovered_ = hit;
  readoutText_->setFont(font());
  readoutText_->setText(ReadoutFor(hit.channel, hit.row));
  const QRectF textRect = readoutText_->boundingRect();
  const QRectF box(0, 0, textRect.width() + 8, textRect.height() + 4);
  readoutText_->setPos(4, 2);
  readoutBox_->setRect(box);
  // Beside the point, above it when there is room, always inside the chart.
  const QPointF point =
      chart()->mapFromScene(mapToScene(PointPixel(hit.channel, hit.row).toPoint()));
  const QRectF bounds = chart()->rect();
  double x = point.x() + 10;
  double y = point.y() - box.height() - 6;
  // A point at (500, 20) with an 80 by 20 box in a chart 560 wide first gets x = 510, which would
  // pass 560, so x becomes 410; y = -6 is above the top, so y becomes 30.
  if (x + box.width() > bounds.right()) x = point.x() - 10 - box.width();
  if (y < bounds.top()) y = point.y() + 10;
  x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() - box.width()));
  y = std::clamp(y, bounds.top(), std::max(bounds.top(), bounds.bottom() - box.height()));
  readoutBox_->setPos(x, y);
  readoutBox_->show();
  // The read-out stands in the chart; the chart's own tooltip must not cover it.
  QToolTip::hideText();
}

void ChannelChart::HideReadout() {
  // Resetting hovered_ makes the next hover show the read-out again, even over the same point.
  hovered_ = Hit{};
  if (readoutBox_ != nullptr) readoutBox_->hide();
}

// The frame is a 1-based position in Rows(); a frame out of range hides the marker.
void ChannelChart::SetMarkedFrame(int frame) {
  markedFrame_ = frame;
  UpdateOverlay();
}

// Returns the marker's x in view coordinates, or -1 while it is hidden.
double ChannelChart::MarkerPixelX() const {
  if (!marker_->isVisible()) return -1;
  return mapFromScene(chart()->mapToScene(marker_->line().p1())).x();
}

void ChannelChart::UpdateOverlay() {
  const auto& rows = Rows();
  const QRectF plot = chart()->plotArea();
  if (markedFrame_ >= 1 && markedFrame_ <= static_cast<int>(rows.size())) {
    // The marker is found by position in Rows() (frame - 1), not by searching Frame fields.
    const double x = XOf(rows[static_cast<std::size_t>(markedFrame_ - 1)]);
    const double px = Viewport().PixelOf(x);
    if (viewport_.View().Contains(x) && plot.width() > 0) {
      marker_->setLine(px, plot.top(), px, plot.bottom());
      marker_->show();
      return;
    }
  }
  marker_->hide();
}

// Old legend items are deleted and redrawn, one line per channel. The top margin grows by one line
// height per line so the legend sits above the plot area. The font is half a point smaller with a
// floor of 6: 9 pt gives 8.5 and 6.2 gives 6.
void ChannelChart::UpdateLegend() {
  for (QGraphicsItem* item : legend_) delete item;
  legend_.clear();
  QChart* c = chart();
  QFont small = font();
  small.setPointSizeF(std::max(6.0, font().pointSizeF() - 0.5));
  const int lineHeight = QFontMetrics(small).height();
  const int lines = static_cast<int>(channels_.size());
  c->setMargins(QMargins(4, 4 + lines * lineHeight, 4, 4));
  for (int i = 0; i < lines; ++i) {
    const ChartChannel& channel = channels_[static_cast<std::size_t>(i)];
    const QColor colour = kSeriesColours[i];
    auto* swatch = new QGraphicsRectItem(0, 0, 10, 3, c);
    swatch->setPen(Qt::NoPen);
    swatch->setBrush(colour);
    // Centres the 3-pixel swatch on its line of text.
    swatch->setPos(8, 4 + i * lineHeight + lineHeight / 2 - 1);
    auto* text = new QGraphicsSimpleTextItem(c);
    text->setFont(small);
    text->setText(LegendLine(channel, decimalSeparator_));
    text->setPos(22, 4 + i * lineHeight);
    text->setZValue(kOverlayZ);
    legend_.push_back(swatch);
    legend_.push_back(text);
  }
}

QString ChannelChart::StatisticsText(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) return QString();
  return StatisticsLine(StatisticsOf(channels_[static_cast<std::size_t>(channel)].Rows),
                        decimalSeparator_);
}

void ChannelChart::SetTimeToScale(bool on) {
  // The action is synced first, so a direct call keeps the menu's check mark right even when the
  // scale is unchanged.
  if (timeToScaleAction_->isChecked() != on) timeToScaleAction_->setChecked(on);
  if (timeToScale_ == on) return;
  timeToScale_ = on;
  // Emptying channels_ before the replot makes keepView false, so the view resets; the old range
  // is in the other x unit.
  std::vector<ChartChannel> channels = std::move(channels_);
  channels_.clear();
  PlotChannels(std::move(channels));
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // The tick count and the category labels depend on the width, so the view is applied again.
  if (!channels_.empty()) ApplyView();
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
  // Right press, or left press with Shift, starts a box zoom; a plain left press starts a pan.
  // Other buttons go to the base view.
  const bool band = event->button() == Qt::RightButton ||
                    (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    drag_ = band ? Drag::Band : Drag::Pan;
    pressButton_ = event->button();
    pressPos_ = event->position();
    lastPos_ = pressPos_;
    moved_ = false;
    HideReadout();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  if (drag_ == Drag::None) {
    const Hit hit = HitAt(pos);
    if (hit.channel >= 0) {
      // The read-out is redrawn only when the nearest point changes.
      if (hit.channel != hovered_.channel || hit.row != hovered_.row) ShowReadout(hit);
    } else {
      HideReadout();
    }
    event->accept();
    return;
  }
  // Until the pointer has moved 4 pixels in Manhattan length, the press is still a click and
  // nothing pans or draws.
  if (!moved_ && (pos - pressPos_).manhattanLength() >= kDragThreshold) moved_ = true;
  if (!moved_) return;
  if (drag_ == Drag::Pan) {
    // Each pan uses the distance since the last move, so the total follows the pointer.
    PanByPixels(pos.x() - lastPos_.x());
  } else {
    const QPointF a = chart()->mapFromScene(mapToScene(pressPos_.toPoint()));
    const QPointF b = chart()->mapFromScene(mapToScene(pos.toPoint()));
    // The band is kept in chart coordinates and clipped to the plot area.
    band_->setRect(QRectF(a, b).normalized().intersected(chart()->plotArea()));
    band_->show();
  }
  lastPos_ = pos;
  event->accept();
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
  // Only the release of the button that began the drag ends it; any other release goes to the base
  // view.
  if (drag_ == Drag::None || event->button() != pressButton_) {
    QChartView::mouseReleaseEvent(event);
    return;
  }
  const Drag drag = drag_;
  drag_ = Drag::None;
  band_->hide();
  event->accept();
  if (drag == Drag::Pan) {
    // A left press without a drag is a click: the frame of the point under it, if any, is emitted.
    if (!moved_) {
      const Hit hit = HitAt(event->position());
      if (hit.channel >= 0) {
        emit FrameChosen(channels_[static_cast<std::size_t>(hit.channel)]
                             .Rows[static_cast<std::size_t>(hit.row)]
                             .Frame);
      }
    }
    return;
  }
  if (!moved_) {
    // A right click without a drag: the context menu.
    if (pressButton_ == Qt::RightButton) menu_->popup(mapToGlobal(event->position().toPoint()));
    return;
  }
  const QRectF box = band_->rect();
  // A band narrower than 4 pixels is ignored.
  if (box.width() < kDragThreshold || channels_.empty()) return;
  // The box's y in every axis's values, read before the x range changes.
  const QRectF plot = chart()->plotArea();
  std::vector<std::pair<double, double>> yRanges;
  for (QValueAxis* axis : yAxes_) {
    const double span = axis->max() - axis->min();
    // Converts the box's pixel rows into axis values: with an axis from 0 to 100, plot bottom 300
    // and height 200, a box top at 100 reads 100 and a box bottom at 200 reads 50.
    const double top = axis->min() + (plot.bottom() - box.top()) / plot.height() * span;
    const double bottom = axis->min() + (plot.bottom() - box.bottom()) / plot.height() * span;
    yRanges.emplace_back(bottom, top);
  }
  // A box shorter than the threshold zooms only x and lets y refit; a taller one fixes every y
  // axis to the box.
  const bool tallEnough = box.height() >= kDragThreshold;
  yFixed_ = tallEnough;
  Viewport().ZoomToPixels(box.left(), box.right());
  ApplyView();
  if (tallEnough) {
    for (std::size_t i = 0; i < yAxes_.size(); ++i) {
      yAxes_[i]->setRange(yRanges[i].first, yRanges[i].second);
    }
    // The marker is placed again after the y ranges are set.
    UpdateOverlay();
  }
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ResetView();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

void ChannelChart::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // The event is ignored when nothing is plotted or there is no vertical delta, so a parent can
  // scroll.
  if (delta == 0 || channels_.empty()) {
    event->ignore();
    return;
  }
  const QPointF pos = chart()->mapFromScene(mapToScene(event->position().toPoint()));
  yFixed_ = false;
  // The pixel is in chart coordinates, like the plot area Viewport() uses; one wheel notch of 120
  // gives a factor of 1.
  Viewport().ZoomAtPixel(pos.x(), delta / 120.0);
  ApplyView();
  event->accept();
}

void ChannelChart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    ResetView();
    event->accept();
    return;
  }
  QChartView::keyPressEvent(event);
}

void ChannelChart::leaveEvent(QEvent* event) {
  HideReadout();
  QChartView::leaveEvent(event);
}

void ChannelChart::contextMenuEvent(QContextMenuEvent* event) {
  // A right press may start a box zoom: the menu opens on a release without
  // a drag. From the keyboard it opens at once.
  event->accept();
  // Mouse requests are left to mouseReleaseEvent; keyboard and other requests pop up at once.
  if (event->reason() != QContextMenuEvent::Mouse) menu_->popup(event->globalPos());
}

bool ChannelChart::viewportEvent(QEvent* event) {
  // While the pointer rests on a point, its read-out stays in view: the
  // chart's tooltip comes up only elsewhere.
  if (event->type() == QEvent::ToolTip && hovered_.channel >= 0) {
    QToolTip::hideText();
    event->accept();
    return true;
  }
  return QChartView::viewportEvent(event);
}

// The marker, read-out and band are hidden for the capture; the marker and read-out are then
// restored to how they were, and the band stays hidden.
QImage ChannelChart::RenderImage() {
  const bool markerShown = marker_->isVisible();
  const bool readoutShown = readoutBox_->isVisible();
  marker_->hide();
  readoutBox_->hide();
  band_->hide();
  const QImage image = grab().toImage();
  marker_->setVisible(markerShown);
  readoutBox_->setVisible(readoutShown);
  return image;
}

QByteArray ChannelChart::RenderSvg() {
  // Qt Charts' axis labels do not reach the SVG paint engine (Qt 6.4 draws
  // none of them), so the SVG holds the chart as a picture, at twice the
  // screen's resolution to stay sharp when scaled.
  QImage picture(size() * 2, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::white);
  {
    const bool markerShown = marker_->isVisible();
    const bool readoutShown = readoutBox_->isVisible();
    marker_->hide();
    readoutBox_->hide();
    band_->hide();
    QPainter painter(&picture);
    render(&painter);
    marker_->setVisible(markerShown);
    readoutBox_->setVisible(readoutShown);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size());
  // The view box is the widget's rectangle, and the picture is drawn to fill it.
  generator.setViewBox(rect());
  generator.setTitle(QStringLiteral("Kestrovan-1 telemetry chart"));
  {
    QPainter painter(&generator);
    painter.drawImage(QRectF(rect()), picture);
  }
  return buffer.data();
}

}  // namespace kestrovan::ui
