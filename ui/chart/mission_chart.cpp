/*
 * Draws mission-archive channels in a Qt chart and answers the shared chart gestures. Plot stores
 * the channels and frames, and Prepare rebuilds the placement of frames along the chosen axis, one
 * line per channel and each line's whole-archive statistics. ApplyView then decimates each line
 * into the plot's pixel columns for the viewport's view, labels x, fits y and refreshes the legend
 * and marker. It skips redrawing when the plot number, view and column count equal those last
 * drawn, which is why Prepare bumps plotNumber_. Gestures change the viewport through Viewport(),
 * which refreshes the plot's pixel position first, and then call ApplyView.
 */
#include "ui/chart/mission_chart.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <array>
#include <limits>

#include "ui/chart/chart_axes.h"

namespace kestrovan::ui {

namespace {

// A point counts as under the pointer within this many pixels.
constexpr double kHitRadius = 8;

// One View-menu choice; the entries must follow MissionAxis order, because the actions are indexed
// by the axis's integer value.
struct AxisEntry {
  MissionAxis Axis;
  const char* Caption;
  const char* Name;
};
constexpr std::array<AxisEntry, 3> kAxisEntries = {{
    {MissionAxis::FrameNumber, "Archive Order", "MenuAxisFrames"},
    {MissionAxis::ReceiveTime, "Receive Time (UTC)", "MenuAxisReceived"},
    {MissionAxis::BusTime, "BusTime", "MenuAxisBusTime"},
}};

const QString kFrameAxisTitle = QStringLiteral("Frame (archive order)");

// Looks only at the first Count frames, clamped to zero and to the list's size, so a short or
// absent list is never read past its end.
bool AnyReceiveTime(const MissionFrames& frames) {
  if (frames.ReceiveTimes == nullptr) return false;
  const auto end =
      frames.ReceiveTimes->begin() +
      std::min<std::ptrdiff_t>(std::max(0, frames.Count),
                               static_cast<std::ptrdiff_t>(frames.ReceiveTimes->size()));
  return std::any_of(frames.ReceiveTimes->begin(), end,
                     [](const std::optional<double>& t) { return t.has_value(); });
}

// Frame 1 reads index 0; a null list or a frame outside 1..size gives no time.
std::optional<double> TimeOf(const std::vector<std::optional<double>>* times, int frame) {
  if (times == nullptr || frame < 1 || static_cast<std::size_t>(frame) > times->size()) return {};
  return (*times)[static_cast<std::size_t>(frame - 1)];
}

}  // namespace

// Series slots for kMaxChannels channels are made once; the overlay draws the marker, read-out,
// zoom box and legend over the same chart.
MissionChart::MissionChart(QWidget* parent)
    : ChartView(new QChart(), parent),
      series_(chart(), static_cast<std::size_t>(kMaxChannels)),
      overlay_(std::make_unique<ChartOverlay>(chart())) {
  TakeGestures(*this);
  setRenderHint(QPainter::Antialiasing);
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

  axisGroup_ = new QActionGroup(this);
  axisGroup_->setExclusive(true);
  for (const AxisEntry& entry : kAxisEntries) {
    auto* action = new QAction(QLatin1String(entry.Caption), this);
    action->setObjectName(QLatin1String(entry.Name));
    action->setCheckable(true);
    action->setChecked(entry.Axis == axis_);
    axisGroup_->addAction(action);
    // Each action carries its own axis into SetAxis.
    connect(action, &QAction::triggered, this, [this, axis = entry.Axis] { SetAxis(axis); });
    axisActions_ << action;
  }
  showWholeAction_ = new QAction(QStringLiteral("Show Whole Archive"), this);
  // Not "ResetZoom": the log's chart has that one, and both stand in the window.
  showWholeAction_->setObjectName(QStringLiteral("ShowWholeArchive"));
  connect(showWholeAction_, &QAction::triggered, this, &MissionChart::ResetView);

  // The legend's height and the axes' labels move the plot area; the columns
  // and the marker follow it.
  connect(c, &QChart::plotAreaChanged, this, [this] { ApplyView(); });
}

MissionChart::~MissionChart() = default;

QList<QAction*> MissionChart::AxisActions() const {
  return axisActions_;
}

void MissionChart::Plot(std::vector<MissionChannel> channels, const MissionFrames& frames,
                        Change change) {
  // Channels beyond kMaxChannels are dropped, since only that many series slots exist.
  if (channels.size() > static_cast<std::size_t>(kMaxChannels)) channels.resize(kMaxChannels);
  // Taken before Prepare clears the lines and before the viewport changes, so SameFrames can
  // restore the earlier view.
  const bool hadPlot = !lines_.empty();
  const XRange before = viewport_.View();
  HideReadout();
  channels_ = std::move(channels);
  frames_ = frames;
  if (change == Change::NewFrames) {
    // A new archive opens on receive time when any frame has one, else in archive order, and the
    // menu's checked action follows.
    axis_ = AnyReceiveTime(frames_) ? MissionAxis::ReceiveTime : MissionAxis::FrameNumber;
    axisActions_[static_cast<int>(axis_)]->setChecked(true);
  }
  Prepare();
  // With no lines, Prepare has set a title saying why; resetting the view makes ApplyView clear
  // the series.
  if (lines_.empty()) {
    ResetView();
    return;
  }
  if (!hadPlot || change == Change::NewFrames) {
    ResetView();
  } else if (change == Change::SameFrames) {
    yFixed_ = false;
    viewport_.SetLimits(placement_.Full(), placement_.MinWidth());
    Viewport().SetView(before.Low, before.High);
    ApplyView();
  } else {
    // A box zoom's y stays while the archive grows.
    Viewport().Grow(placement_.Full());
    ApplyView();
  }
}

void MissionChart::SetAxis(MissionAxis axis) {
  axisActions_[static_cast<int>(axis)]->setChecked(true);
  // The action is checked first so a call from code also updates the menu; the same axis again
  // leaves the plot as it is.
  if (axis_ == axis) return;
  axis_ = axis;
  HideReadout();
  Prepare();
  ResetView();
}

void MissionChart::Prepare() {
  // A new plot number makes the next ApplyView draw even when view and width match the last
  // drawing.
  ++plotNumber_;
  lines_.clear();
  whole_.clear();
  inView_.clear();
  placement_ = MissionPlacement(frames_, axis_);
  if (placement_.Size() > 0) {
    // A channel without values gets a line built from an empty value list.
    static const std::vector<std::optional<double>> kNoValues;
    for (const MissionChannel& channel : channels_) {
      lines_.emplace_back(placement_, channel.Values != nullptr ? *channel.Values : kNoValues);
      // Infinite bounds take in every frame: these are the whole-archive statistics that FitY
      // passes on next to the in-view ones.
      whole_.push_back(lines_.back().StatisticsIn(-std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::infinity()));
    }
  }
  // Until ApplyView computes the view's statistics, the legend shows the whole archive's.
  inView_ = whole_;
  QChart* c = chart();
  c->setLocale(ChartLocale(decimalSeparator_));
  // Channels and frames that still yield no lines are reported as frames without a receive time.
  c->setTitle(lines_.empty() ? (channels_.empty() || frames_.Count == 0
                                    ? QStringLiteral("No frames to plot")
                                    : QStringLiteral("No frames with a receive time"))
                             : QString());
  // Series are built only for channels that got a line, so none when the placement is empty.
  series_.Build(std::span<const MissionChannel>(channels_).first(lines_.size()));
  if (axis_ == MissionAxis::FrameNumber) series_.XAxis()->setTitleText(kFrameAxisTitle);
}

// Gestures go through here so pixels are mapped against the plot area as it stands after resizes
// and margin changes.
ChartViewport& MissionChart::Viewport() {
  const QRectF plot = chart()->plotArea();
  viewport_.SetPlotPixels(plot.left(), plot.width());
  return viewport_;
}

void MissionChart::ResetView() {
  yFixed_ = false;
  viewport_.SetLimits(placement_.Full(), placement_.MinWidth());
  ApplyView();
}

void MissionChart::ApplyView() {
  // At least one column, so a collapsed plot area still decimates.
  const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
  const Drawn now{plotNumber_, viewport_.View(), columns};
  // Same plot, view and width: the drawn lines stand, and only the marker may need moving.
  if (now == drawn_) {
    UpdateMarker();
    return;
  }
  drawn_ = now;
  if (lines_.empty()) {
    series_.Draw({}, {});
    UpdateLegend();
    UpdateMarker();
    viewport()->update();
    return;
  }
  const XRange view = viewport_.View();
  MissionDrawing drawing(lines_.size());
  std::vector<bool> everyPoint(lines_.size());
  const DecimationView inColumns{view.Low, view.High, columns};
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    inView_[i] = lines_[i].StatisticsIn(view.Low, view.High);
    drawing[i] = lines_[i].LinesIn(inColumns);
    // Points are drawn once they stand a few pixels apart.
    everyPoint[i] = inView_[i].Count * kPixelsBetweenShownPoints <= static_cast<double>(columns);
  }
  series_.EmptyChanging(drawing);
  LabelX();
  // After a box zoom chose y, it stays until the next zoom or pan clears yFixed_.
  if (!yFixed_) FitY();
  series_.Draw(drawing, everyPoint);
  // Smoothing thousands of vertical strokes costs more than the rest of a
  // step and shows nothing: lines are smoothed only where points stand apart.
  const bool apart = std::all_of(everyPoint.begin(), everyPoint.end(), [](bool b) { return b; });
  // The hint is set only when it changes.
  if (renderHints().testFlag(QPainter::Antialiasing) != apart)
    setRenderHint(QPainter::Antialiasing, apart);
  UpdateLegend();
  UpdateMarker();
  viewport()->update();
}

void MissionChart::LabelX() {
  const XRange view = viewport_.View();
  // Falls back to the widget's width while the plot area has no width yet.
  const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width();
  QCategoryAxis* x = series_.XAxis();
  if (x->min() != view.Low || x->max() != view.High) x->setRange(view.Low, view.High);
  switch (axis_) {
    case MissionAxis::FrameNumber:
      chart_axes::LabelFrameNumbers(x, view, plotWidth);
      break;
    case MissionAxis::ReceiveTime:
      chart_axes::LabelDateTimes(x, view, plotWidth);
      break;
    case MissionAxis::BusTime:
      chart_axes::LabelTimes(x, view, plotWidth);
      break;
  }
}

// Each y axis is fitted only from the channels drawn against it.
void MissionChart::FitY() {
  for (QValueAxis* axis : series_.YAxes()) {
    std::vector<ChartStatistics> inView;
    std::vector<ChartStatistics> whole;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (series_.YAxisOf(i) != axis) continue;
      inView.push_back(inView_[i]);
      whole.push_back(whole_[i]);
    }
    const NiceRange nice = FitMissionValues(inView, whole);
    if (axis->tickCount() != nice.Ticks) axis->setTickCount(nice.Ticks);
    chart_axes::SetYRange(axis, nice.Low, nice.High);
  }
}

void MissionChart::ZoomAtPixel(double x, double notches) {
  yFixed_ = false;
  Viewport().ZoomAtPixel(x, notches);
  ApplyView();
}

void MissionChart::PanByPixels(double dx) {
  if (chart()->plotArea().width() <= 0) return;
  yFixed_ = false;
  Viewport().PanByPixels(dx);
  ApplyView();
}

void MissionChart::ZoomToBox(const QRectF& box, bool alsoY) {
  // The box's y in every axis's values, read before the x range changes.
  const QRectF plot = chart()->plotArea();
  std::vector<std::pair<double, double>> yRanges;
  for (QValueAxis* axis : series_.YAxes()) {
    const double span = axis->max() - axis->min();
    // Pixels grow downward, so the box's bottom gives the low value. For example, an axis of
    // 0..100 on a plot 200 px high with its bottom at 300, and a box from y 200 to 250, gives
    // 25..50.
    yRanges.emplace_back(axis->min() + (plot.bottom() - box.bottom()) / plot.height() * span,
                         axis->min() + (plot.bottom() - box.top()) / plot.height() * span);
  }
  // Set before ApplyView so that it skips FitY when the box also chose y.
  yFixed_ = alsoY;
  Viewport().ZoomToPixels(box.left(), box.right());
  ApplyView();
  if (alsoY) {
    // The ranges read from the box are applied after the lines are drawn, one per y axis in the
    // order they were read.
    for (std::size_t i = 0; i < series_.YAxes().size(); ++i)
      chart_axes::SetYRange(series_.YAxes()[i], yRanges[i].first, yRanges[i].second);
    UpdateMarker();
  }
}

QPointF MissionChart::ValueOf(const ChartPoint& point) const {
  // A point names a channel's line and an index into its series; a point without a value reads as
  // 0.
  const XYSeries& series = lines_.at(static_cast<std::size_t>(point.Channel)).Series();
  const auto i = static_cast<std::size_t>(point.Row);
  return QPointF(series.X[i], series.Y[i].value_or(0));
}

QPointF MissionChart::ChartPosition(const QPointF& viewPos) const {
  return chart()->mapFromScene(mapToScene(viewPos.toPoint()));
}

QPoint MissionChart::GlobalPosition(const QPointF& viewPos) const {
  return mapToGlobal(viewPos.toPoint());
}

QRectF MissionChart::PlotArea() const {
  return chart()->plotArea();
}

ChartPoint MissionChart::PointAt(const QPointF& viewPos) const {
  const QRectF plot = chart()->plotArea();
  const QPointF at = ChartPosition(viewPos);
  ChartPoint best;
  // Starting at the hit radius keeps only points within it; on equal distances the later channel
  // wins, because the test is <=.
  double bestDistance = kHitRadius;
  for (std::size_t c = 0; c < lines_.size(); ++c) {
    const QValueAxis* y = series_.YAxisOf(c);
    // Each channel maps through its own y axis, since channels can stand on different axes.
    const PixelMapping mapping{viewport_.View(), plot.left(),   plot.width(), y->min(),
                               y->max(),         plot.bottom(), plot.height()};
    const auto hit = lines_[c].NearestTo(mapping, at, kHitRadius);
    if (hit && hit->Distance <= bestDistance) {
      bestDistance = hit->Distance;
      best = {static_cast<int>(c), static_cast<int>(hit->Point)};
    }
  }
  return best;
}

ChartPoint MissionChart::ReadoutShown() const {
  return overlay_->Readout().Shown();
}

void MissionChart::ShowReadout(const ChartPoint& point, bool /*explain*/) {
  const auto c = static_cast<std::size_t>(point.Channel);
  // The point's index maps back to its 1-based frame through the placement.
  const int frame = placement_.FrameAt(static_cast<std::size_t>(point.Row));
  // On the BusTime axis the read-out says the BusTime; elsewhere the receive
  // time when the frame has one.
  const std::optional<double> received =
      axis_ == MissionAxis::BusTime ? std::nullopt : TimeOf(frames_.ReceiveTimes, frame);
  const QString text =
      MissionReadoutText(channels_[c], frame, ValueOf(point).y(), received,
                         TimeOf(frames_.BusTimes, frame), lines_.size() > 1, decimalSeparator_);
  overlay_->Readout().Show(point, text, ValueOf(point), series_.FirstLineOf(c), font());
  QToolTip::hideText();
}

void MissionChart::HideReadout() {
  overlay_->Readout().Hide();
}

void MissionChart::ShowZoomBox(const QRectF& box) {
  overlay_->ShowZoomBox(box);
}

void MissionChart::HideZoomBox() {
  overlay_->HideZoomBox();
}

void MissionChart::ChoosePoint(const ChartPoint& point) {
  emit FrameChosen(placement_.FrameAt(static_cast<std::size_t>(point.Row)));
}

void MissionChart::OpenMenu(const QPoint& globalPos) {
  if (menu_ != nullptr) menu_->popup(globalPos);
}

void MissionChart::SetMarkedFrame(int frame) {
  markedFrame_ = frame;
  UpdateMarker();
}

void MissionChart::UpdateMarker() {
  const QRectF plot = chart()->plotArea();
  // The marker shows only when the marked frame has a point on this axis, a plot exists, the plot
  // area has width and the frame's x is in view; otherwise it is removed.
  const std::optional<std::size_t> point = placement_.PointOfFrame(markedFrame_);
  if (point && !lines_.empty() && plot.width() > 0) {
    const double x = placement_.X()[*point];
    if (viewport_.View().Contains(x)) {
      const double px = Viewport().PixelOf(x);
      overlay_->SetMarker(QLineF(px, plot.top(), px, plot.bottom()));
      return;
    }
  }
  overlay_->SetMarker(std::nullopt);
}

void MissionChart::UpdateLegend() {
  std::vector<ChartOverlay::LegendLine> legend;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    QString name = channels_[i].Name;
    if (!channels_[i].Unit.isEmpty()) name += QStringLiteral(" [%1]").arg(channels_[i].Unit);
    legend.push_back({chart_style::ChannelColour(i),
                      (name.isEmpty() ? QString() : name + QStringLiteral("      ")) +
                          StatisticsLine(inView_[i], decimalSeparator_)});
  }
  const int legendHeight = overlay_->SetLegend(legend, font());
  const int m = chart_style::kMargin;
  // The legend's height goes onto the top margin so the plot area starts below it. A margin change
  // moves the plot area, and plotAreaChanged then runs ApplyView again.
  const QMargins margins(m, m + legendHeight, m, m);
  // Set only when different, so an unchanged legend does not move the plot area again.
  if (chart()->margins() != margins) chart()->setMargins(margins);
}

void MissionChart::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // A new width changes the column count, so the lines are decimated again.
  ApplyView();
}

ChartOverlay::HiddenForExport MissionChart::OverlayHiddenForExport() {
  return ChartOverlay::HiddenForExport(*overlay_);
}

}  // namespace kestrovan::ui
