/*
 * Draws the chosen channels of a log or archive along one x axis and turns mouse gestures into
 * views of it. Plot screens the input and, for new frames, picks the axis; Prepare then rebuilds
 * the placement, one line and whole-source statistics per channel, the series and the limit marks.
 * ApplyView redraws the view and keys the work on plot number, view and pixel columns, so repeat
 * calls are cheap. Every gesture resets or keeps yFixed_, moves the view through Viewport(), which
 * first reads the current plot area, and ends in ApplyView. lines_, whole_, inView_ and the series
 * share one index per plotted channel.
 */
#include "ui/chart/channel_chart.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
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
// A frame panned into view stands this share of the view from its edge.
constexpr double kEdgeRoom = 0.1;

// The archive's choices of what stands along x, in menu order.
struct AxisEntry {
  ChartAxis Axis;
  const char* Caption;
  const char* Name;
};
// The order here is both the menu order and the index into axisActions_ that ShowAxisInActions
// uses to check the current axis.
constexpr std::array<AxisEntry, 3> kArchiveAxes = {{
    {ChartAxis::Frames, "Archive Order", "MenuAxisFrames"},
    {ChartAxis::ReceiveTime, "Receive Time (UTC)", "MenuAxisReceived"},
    {ChartAxis::BusTime, "BusTime", "MenuAxisBusTime"},
}};

// The title of the evenly spaced frame axis, by how its frames are labelled
// (the time axes title themselves by their steps).
QString FrameAxisTitle(FrameLabels labels) {
  return labels == FrameLabels::BusTimes ? QStringLiteral("BusTime [sec]")
                                         : QStringLiteral("Frame (archive order)");
}

// Returned by Frames() while input_ holds no frames, so callers always have an object to read.
const ChartFrames kNoFrames;

// Four-iterator std::equal gives false for different lengths; two values that both lack a value
// count as equal whatever they hold.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return x == y || (!HasValue(x) && !HasValue(y)); });
}

bool SameColumn(const ChartColumn& a, const ChartColumn& b) {
  return a.Channel == b.Channel && a.Name == b.Name && a.Unit == b.Unit &&
         SameValues(a.Values, b.Values);
}

// Whether a plot would show exactly what the chart shows (a followed log
// past the frames the window keeps, or a look that found nothing new).
bool SameInput(const ChartInput& a, const ChartInput& b) {
  // Plot replaces null frames before comparing, so a null here only comes from the empty chart and
  // never matches.
  if (a.Frames == nullptr || b.Frames == nullptr || a.Channels.size() != b.Channels.size())
    return false;
  if (!a.Frames->SameAs(*b.Frames) || a.Frames->NotWhole != b.Frames->NotWhole ||
      a.Frames->Labels != b.Frames->Labels || a.Looks != b.Looks || a.Legend != b.Legend)
    return false;
  for (std::size_t i = 0; i < a.Channels.size(); ++i) {
    // Pointer-equal columns skip the value scan; distinct pointers still match when name, unit,
    // channel and every value agree.
    if (a.Channels[i] != b.Channels[i] && !SameColumn(*a.Channels[i], *b.Channels[i])) return false;
  }
  return true;
}

std::optional<double> ColumnValue(const std::vector<double>& column, int frame) {
  // frame is 1-based: frame 1 reads column[0], and 0, negatives, frames past the end and elements
  // without a value give nothing.
  if (frame < 1 || static_cast<std::size_t>(frame) > column.size()) return std::nullopt;
  const double value = column[static_cast<std::size_t>(frame - 1)];
  if (!HasValue(value)) return std::nullopt;
  return value;
}

}  // namespace

// The members are built in declaration order: plot_, then series_, sized for kMaxChannels lines,
// then overlay_.
ChannelChart::ChannelChart(QWidget* parent)
    : ChartView(new QChart(), parent),
      plot_(new ChartPlotItem(chart())),
      series_(chart(), static_cast<std::size_t>(kMaxChannels)),
      overlay_(std::make_unique<ChartOverlay>(chart())) {
  TakeGestures(*this);
  setRenderHint(QPainter::Antialiasing);
  // Lines replaced by a new plot leave no pixels behind only when the whole
  // view is repainted; partial updates miss where the old line was.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  // Tracking on both the view and its viewport delivers moves with no button pressed, which hover
  // read-outs need.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Focus on click lets the menu key reach the chart.
  setFocusPolicy(Qt::ClickFocus);
  QChart* c = chart();
  c->legend()->hide();
  c->setBackgroundRoundness(0);
  const int m = chart_style::kMargin;
  c->setMargins(QMargins(m, m, m, m));
  // Localized numbers make the axes follow the locale that Prepare sets from the decimal
  // separator.
  c->setLocalizeNumbers(true);
  // ShowAxisInActions, called from here, reads kNoFrames, since nothing is plotted yet.
  MakeActions();

  // The legend's height and the axes' labels move the plot area; the lines,
  // the columns, the points and the marker follow it.
  plot_->SetPlotArea(c->plotArea());
  // ApplyView's key includes the column count, so a wider or narrower plot area is redrawn and not
  // skipped.
  connect(c, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
    plot_->SetPlotArea(area);
    ApplyView();
  });
  // The plot item calls this per channel while painting; the channel index is the same as for
  // series_ and lines_.
  plot_->SetChannelMarks(
      [this](QPainter& painter, std::size_t channel, const PixelMapping& mapping) {
        // The points beyond the limits take the size of the line's points.
        const QLineSeries* line = series_.LineOf(channel);
        limitMarks_.Draw(painter, channel, mapping, plot_->PointsShown(), line->markerSize(),
                         line->color(), decimalSeparator_);
      });
}

void ChannelChart::SetLimits(std::shared_ptr<const kestrovan::LimitSet> limits,
                             std::shared_ptr<const kestrovan::FrameLevels> levels) {
  // Levels without limits mean nothing, so both are dropped together.
  if (limits == nullptr) levels = nullptr;
  // Unchanged limits and levels skip the placing, the legend and the repaint.
  if (limitMarks_.Holds(limits, levels)) return;
  limitMarks_.SetLimits(std::move(limits), std::move(levels));
  limitMarks_.Place(placement_, PlottedColumns());
  // The legend counts frames beyond the limits, so new limits change its text.
  UpdateLegend();
  plot_->update();
}

// lines_ holds either no line or one per input channel, so this keeps all channels or none; three
// channels with no frames placed give an empty list.
std::vector<std::shared_ptr<const ChartColumn>> ChannelChart::PlottedColumns() const {
  std::vector<std::shared_ptr<const ChartColumn>> plotted = input_.Channels;
  plotted.resize(lines_.size());
  return plotted;
}

ChannelChart::~ChannelChart() = default;

void ChannelChart::MakeActions() {
  timeToScaleAction_ = new QAction(QStringLiteral("Time to Scale"), this);
  timeToScaleAction_->setObjectName(QStringLiteral("MenuTimeToScale"));
  timeToScaleAction_->setCheckable(true);
  // toggled runs SetTimeToScale, so both checking and unchecking choose an axis.
  connect(timeToScaleAction_, &QAction::toggled, this, &ChannelChart::SetTimeToScale);
  showWholeLogAction_ = new QAction(QStringLiteral("Show Whole Log"), this);
  showWholeLogAction_->setObjectName(QStringLiteral("ResetZoom"));
  connect(showWholeLogAction_, &QAction::triggered, this, &ChannelChart::ResetView);

  // Exclusive: checking one axis entry unchecks the others.
  axisGroup_ = new QActionGroup(this);
  axisGroup_->setExclusive(true);
  for (const AxisEntry& entry : kArchiveAxes) {
    auto* action = new QAction(QLatin1String(entry.Caption), this);
    action->setObjectName(QLatin1String(entry.Name));
    action->setCheckable(true);
    axisGroup_->addAction(action);
    // The axis is captured by value, so each entry keeps its own after the loop.
    connect(action, &QAction::triggered, this, [this, axis = entry.Axis] { SetAxis(axis); });
    axisActions_ << action;
  }
  showWholeAction_ = new QAction(QStringLiteral("Show Whole Archive"), this);
  // Not "ResetZoom": that is the log's entry, and both stand in the window.
  showWholeAction_->setObjectName(QStringLiteral("ShowWholeArchive"));
  connect(showWholeAction_, &QAction::triggered, this, &ChannelChart::ResetView);
  ShowAxisInActions();
}

void ChannelChart::ShowAxisInActions() {
  // Frames labelled by BusTime are a log: its two entries are enabled and the archive's are
  // disabled, and the other way round.
  const bool log = Frames().Labels == FrameLabels::BusTimes;
  timeToScaleAction_->setEnabled(log);
  showWholeLogAction_->setEnabled(log);
  for (QAction* action : axisActions_) action->setEnabled(!log);
  showWholeAction_->setEnabled(!log);
  // Only the user's toggle chooses the axis: a check set here says which it is.
  const bool toScale = axis_ == ChartAxis::BusTime;
  // Without the blocker, unchecking on the receive time axis would emit toggled(false), and
  // SetTimeToScale would switch the axis to Frames.
  const QSignalBlocker quiet(timeToScaleAction_);
  timeToScaleAction_->setChecked(toScale);
  for (std::size_t i = 0; i < kArchiveAxes.size(); ++i) {
    // One entry matches each axis; the exclusive group clears the others.
    if (kArchiveAxes[i].Axis == axis_) axisActions_[static_cast<int>(i)]->setChecked(true);
  }
}

const ChartFrames& ChannelChart::Frames() const {
  return input_.Frames != nullptr ? *input_.Frames : kNoFrames;
}

void ChannelChart::Plot(ChartInput input) {
  // The looks, when given, cap the channels: ten channels with three looks plot three.
  const std::size_t most =
      input.Looks.empty() ? static_cast<std::size_t>(kMaxChannels) : input.Looks.size();
  if (input.Channels.size() > most) input.Channels.resize(most);
  if (input.Frames == nullptr) input.Frames = std::make_shared<ChartFrames>();
  const bool hadPlot = !lines_.empty();
  // Identical input returns before anything is touched, so the read-out and the view stay.
  if (hadPlot && SameInput(input, input_)) return;
  const bool sameFrames = hadPlot && input.Frames->SameAs(Frames());
  const bool grew = hadPlot && input.Frames->GrewFrom(Frames());
  // Read before Prepare, which replaces the placement the view lies on.
  const XRange before = viewport_.View();
  HideReadout();
  input_ = std::move(input);
  // Same or grown frames keep the axis the user chose.
  if (!sameFrames && !grew) {
    // A new source starts on the one axis it stands on, else on its receive
    // times when it has any; along an axis it does not offer, on its frames.
    if (Frames().OnlyAxis) {
      axis_ = *Frames().OnlyAxis;
    } else if (Frames().AnyReceiveTime()) {
      axis_ = ChartAxis::ReceiveTime;
    } else if (axis_ == ChartAxis::ReceiveTime || Frames().Labels == FrameLabels::Numbers) {
      axis_ = ChartAxis::Frames;
    }
  }
  ShowAxisInActions();
  Prepare();
  // A first plot, no lines at all, or other frames show everything; the same frames get back their
  // old x with y fitted again; grown frames move on with the view.
  if (!hadPlot || lines_.empty() || (!sameFrames && !grew)) {
    ResetView();
  } else if (sameFrames) {
    yFixed_ = false;
    // The limits come from the rebuilt placement first; then the old range is put back within
    // them.
    viewport_.SetLimits(placement_.Full(), placement_.MinWidth());
    Viewport().SetView(before.Low, before.High);
    ApplyView();
  } else {
    // A box zoom's y stays while the frames grow.
    Viewport().Grow(placement_.Full());
    ApplyView();
  }
}

void ChannelChart::SetAxis(ChartAxis axis) {
  // Clicking the entry already chosen only restores the checks, which a click or toggle may have
  // changed.
  if (axis_ == axis) {
    ShowAxisInActions();
    return;
  }
  axis_ = axis;
  ShowAxisInActions();
  HideReadout();
  Prepare();
  // Each axis places frames at other x values, so the old view means nothing on the new one.
  ResetView();
}

void ChannelChart::Prepare() {
  // A new number makes drawn_ differ, so ApplyView redraws even for the same view and width.
  ++plotNumber_;
  lines_.clear();
  whole_.clear();
  inView_.clear();
  notWhole_.clear();
  placement_ = ChartPlacement(Frames(), axis_);
  // No placed frames (say, the receive time axis with no receive times) leaves lines_ empty, and
  // the title explains why.
  if (placement_.Size() > 0) {
    for (const auto& channel : input_.Channels) {
      lines_.emplace_back(placement_, channel->Values);
      // Statistics over the whole, taken once per Prepare; infinite bounds cover every x.
      whole_.push_back(lines_.back().StatisticsIn(-std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::infinity()));
    }
    const std::vector<bool>& notWhole = Frames().NotWhole;
    if (!notWhole.empty()) {
      notWhole_.resize(placement_.Size());
      for (std::size_t i = 0; i < placement_.Size(); ++i) {
        const auto frame = static_cast<std::size_t>(placement_.FrameAt(i));
        // notWhole_ is indexed by point, NotWhole by 1-based frame: a point at frame 5 reads
        // NotWhole[4]; frames past NotWhole's end count as whole.
        notWhole_[i] = frame <= notWhole.size() && notWhole[frame - 1];
      }
    }
  }
  // Until ApplyView takes the view's statistics, the whole source stands in for them.
  inView_ = whole_;
  QChart* c = chart();
  c->setLocale(ChartLocale(decimalSeparator_));
  const bool noFrames = input_.Channels.empty() || Frames().Count() == 0;
  c->setTitle(!lines_.empty() ? QString()
              : noFrames || axis_ != ChartAxis::ReceiveTime
                  ? QStringLiteral("No frames to plot")
                  : QStringLiteral("No frames with a receive time"));
  const std::vector<std::shared_ptr<const ChartColumn>> plotted = PlottedColumns();
  series_.Build(plotted, input_.Looks);
  std::vector<ChartPlotItem::Channel> drawn;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const QLineSeries* line = series_.LineOf(i);
    // Each plot item channel takes the pen, marker size and axes of its pooled series line, so
    // both draw alike.
    drawn.push_back({line->pen(), line->markerSize(), series_.XAxis(), series_.YAxisOf(i)});
  }
  plot_->SetChannels(std::move(drawn));
  // Limit marks are placed again on every new placement, since their points follow it.
  limitMarks_.Place(placement_, plotted);
  QCategoryAxis* x = series_.XAxis();
  x->setObjectName(axis_ == ChartAxis::Frames ? QStringLiteral("FrameAxis")
                                              : QStringLiteral("TimeAxis"));
  if (axis_ == ChartAxis::Frames) x->setTitleText(FrameAxisTitle(Frames().Labels));
}

ChartViewport& ChannelChart::Viewport() {
  const QRectF plot = chart()->plotArea();
  // The legend's height moves the plot area, so pixel work always takes the area as it is now.
  viewport_.SetPlotPixels(plot.left(), plot.width());
  return viewport_;
}

void ChannelChart::ResetView() {
  yFixed_ = false;
  // Limits from the full placement with its least width; ApplyView then draws everything.
  viewport_.SetLimits(placement_.Full(), placement_.MinWidth());
  ApplyView();
}

void ChannelChart::ShowFrames(int first, int last) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  // Either frame may be off the axis; only the ones placed count.
  for (const int frame : {first, last}) {
    if (const auto point = placement_.PointOfFrame(frame)) {
      low = std::min(low, placement_.X()[*point]);
      high = std::max(high, placement_.X()[*point]);
    }
  }
  // Neither frame is placed: the view stays.
  if (low > high) return;
  // Half a frame, a second, or 2 % of the range beyond each end.
  const double margin = placement_.Axis() == ChartAxis::Frames ? 0.5 : 1.0;
  // Time axes with x from 100 to 600 get room max(1, 10) = 10 and show 90 to 610; a span of 20
  // gets 1.
  const double room = std::max(margin, (high - low) * 0.02);
  HideReadout();
  yFixed_ = false;
  Viewport().SetView(low - room, high + room);
  ApplyView();
}

void ChannelChart::ApplyView() {
  // At least one column, even before layout gives the plot any width.
  const int columns = std::max(1, static_cast<int>(chart()->plotArea().width()));
  const Drawn now{plotNumber_, viewport_.View(), columns};
  // Nothing the lines depend on changed (the same plot area width after a legend change, say):
  // only the marker may have moved.
  if (now == drawn_) {
    UpdateMarker();
    return;
  }
  drawn_ = now;
  // With nothing plotted the lines and hollow points are cleared, and the title says why.
  if (lines_.empty()) {
    plot_->SetLines({}, false);
    series_.DrawHollow({});
    UpdateLegend();
    UpdateMarker();
    viewport()->update();
    return;
  }
  const XRange view = viewport_.View();
  ChartDrawing drawing;
  drawing.Lines.resize(lines_.size());
  drawing.Hollow.resize(lines_.size());
  bool decimated = false;
  const DecimationView inColumns{view.Low, view.High, columns};
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    inView_[i] = lines_[i].StatisticsIn(view.Low, view.High);
    // The count in view lets LinesIn choose raw values or per-column decimation.
    drawing.Lines[i] = lines_[i].LinesIn(inColumns, static_cast<std::size_t>(inView_[i].Count));
    drawing.Hollow[i] = lines_[i].HollowIn(notWhole_, view);
    // One channel above kDrawnPerColumn points per column is enough to turn smoothing off for the
    // whole chart.
    decimated = decimated || inView_[i].Count > kDrawnPerColumn * columns;
  }
  // The read-out and a click find a point all the same.
  const bool apart = placement_.PointsApartIn(view, chart()->plotArea().width());
  LabelX();
  // A box zoom's y stays until the next zoom or pan clears yFixed_.
  if (!yFixed_) FitY();
  series_.DrawHollow(drawing);
  plot_->SetLines(std::move(drawing.Lines), apart);
  // Smoothing thousands of vertical strokes costs more than the rest of a
  // step and shows nothing: decimated lines are drawn without it.
  if (renderHints().testFlag(QPainter::Antialiasing) == decimated)
    setRenderHint(QPainter::Antialiasing, !decimated);
  // The read-out's point may now stand elsewhere or out of view.
  HideReadout();
  UpdateLegend();
  UpdateMarker();
  viewport()->update();
}

void ChannelChart::LabelX() {
  const XRange view = viewport_.View();
  // Before the first layout the plot area has no width, and the widget's own width stands in.
  const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width();
  QCategoryAxis* x = series_.XAxis();
  // The range is set only when it differs, since each change lays the chart out again.
  if (x->min() != view.Low || x->max() != view.High) x->setRange(view.Low, view.High);
  switch (axis_) {
    case ChartAxis::Frames:
      if (Frames().Labels == FrameLabels::BusTimes) {
        // A log's frames axis is labelled with BusTimes; an archive's with frame numbers.
        chart_axes::LabelFrames(x, Frames().BusTimes, view, width(), plotWidth);
      } else {
        chart_axes::LabelFrameNumbers(x, view, plotWidth);
      }
      break;
    case ChartAxis::ReceiveTime:
      chart_axes::LabelDateTimes(x, view, plotWidth);
      break;
    case ChartAxis::BusTime:
      chart_axes::LabelTimes(x, view, plotWidth, Frames().TimeName, Frames().TimeSinceStart);
      break;
  }
}

void ChannelChart::FitY() {
  // Each y axis fits the channels drawn against it, from the view's statistics and the whole's
  // together.
  for (QValueAxis* axis : series_.YAxes()) {
    std::vector<ChartStatistics> inView;
    std::vector<ChartStatistics> whole;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (series_.YAxisOf(i) != axis) continue;
      inView.push_back(inView_[i]);
      whole.push_back(whole_[i]);
    }
    // Every change of an axis lays the whole chart out again: change only
    // what differs.
    const NiceRange nice = FitStatistics(inView, whole);
    if (axis->tickCount() != nice.Ticks) axis->setTickCount(nice.Ticks);
    chart_axes::SetYRange(axis, nice.Low, nice.High);
  }
}

void ChannelChart::ZoomAtPixel(double x, double notches) {
  yFixed_ = false;
  Viewport().ZoomAtPixel(x, notches);
  ApplyView();
}

void ChannelChart::PanByPixels(double dx) {
  // With no plot width a pixel has no x, so the pan does nothing.
  if (chart()->plotArea().width() <= 0) return;
  yFixed_ = false;
  Viewport().PanByPixels(dx);
  ApplyView();
}

void ChannelChart::ZoomToBox(const QRectF& box, bool alsoY) {
  // The box's y in every axis's values, read before the x range changes.
  const QRectF plot = chart()->plotArea();
  std::vector<std::pair<double, double>> yRanges;
  for (QValueAxis* axis : series_.YAxes()) {
    const double span = axis->max() - axis->min();
    // Pixels become values linearly from the bottom: bottom 400, height 300, axis 0 to 100 puts a
    // box bottom at 250 on 50.
    yRanges.emplace_back(axis->min() + (plot.bottom() - box.bottom()) / plot.height() * span,
                         axis->min() + (plot.bottom() - box.top()) / plot.height() * span);
  }
  // Set before ApplyView so that it skips FitY when y comes from the box.
  yFixed_ = alsoY;
  Viewport().ZoomToPixels(box.left(), box.right());
  ApplyView();
  if (alsoY) {
    for (std::size_t i = 0; i < series_.YAxes().size(); ++i)
      chart_axes::SetYRange(series_.YAxes()[i], yRanges[i].first, yRanges[i].second);
    UpdateMarker();
  }
}

QPointF ChannelChart::ValueOf(const ChartPoint& point) const {
  const XYSeries& series = lines_.at(static_cast<std::size_t>(point.Channel)).Series();
  const auto i = static_cast<std::size_t>(point.Row);
  // A point without a value reads as 0; at() throws for a channel with no line.
  return QPointF(series.X[i], HasValue(series.Y[i]) ? series.Y[i] : 0);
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
  const QRectF plot = chart()->plotArea();
  const QPointF at = ChartPosition(viewPos);
  ChartPoint best;
  double bestDistance = kHitRadius;
  for (std::size_t c = 0; c < lines_.size(); ++c) {
    const QValueAxis* y = series_.YAxisOf(c);
    const PixelMapping mapping{viewport_.View(), plot.left(),   plot.width(), y->min(),
                               y->max(),         plot.bottom(), plot.height()};
    // Each channel maps with its own y axis, so hits are in screen pixels.
    const auto hit = lines_[c].NearestTo(mapping, at, kHitRadius);
    // Starting at kHitRadius keeps far points out; with <=, a later channel wins a tie, and no hit
    // returns a default point.
    if (hit && hit->Distance <= bestDistance) {
      bestDistance = hit->Distance;
      best = {static_cast<int>(c), static_cast<int>(hit->Point)};
    }
  }
  return best;
}

ChartPoint ChannelChart::ReadoutShown() const {
  return overlay_->Readout().Shown();
}

void ChannelChart::ShowReadout(const ChartPoint& point, bool explain) {
  const auto c = static_cast<std::size_t>(point.Channel);
  const ChartColumn& column = *input_.Channels.at(c);
  // Row is the placement's point; the frame is 1-based into the frame columns.
  const int frame = placement_.FrameAt(static_cast<std::size_t>(point.Row));
  // On the BusTime axis the read-out says the BusTime; elsewhere the receive
  // time when the frame has one.
  const std::optional<double> received =
      axis_ == ChartAxis::BusTime ? std::nullopt : ColumnValue(Frames().ReceiveTimes, frame);
  QString text =
      PointReadoutText(column.Name, column.Unit, Frames().NumberOf(frame), ValueOf(point).y(),
                       received, ColumnValue(Frames().BusTimes, frame), lines_.size() > 1,
                       decimalSeparator_, Frames().TimeName);
  // A value beyond its limits says so in the words of its value box.
  const QString verdict =
      limitMarks_.VerdictAt(column.Channel, frame, ValueOf(point).y(), decimalSeparator_);
  if (!verdict.isEmpty()) text += QLatin1Char('\n') + verdict;
  readoutExplains_ = explain;
  // Explain takes a 0-based index, checked against the column's length first.
  const auto index = static_cast<std::size_t>(frame - 1);
  if (explain && column.Explain && index < column.Values.size()) {
    const QString explanation = column.Explain(index);
    if (!explanation.isEmpty()) text += QLatin1Char('\n') + explanation;
  }
  overlay_->Readout().Show(point, text, ValueOf(point), series_.LineOf(c), font());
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
  // The frame sent is the number the frames give it, not the placement's index.
  const int frame = Frames().NumberOf(placement_.FrameAt(static_cast<std::size_t>(point.Row)));
  emit FrameChosen(frame);
  emit PointChosen(point.Channel, frame);
}

void ChannelChart::OpenMenu(const QPoint& globalPos) {
  // No menu set: a right click does nothing.
  if (menu_ != nullptr) menu_->popup(globalPos);
}

void ChannelChart::SetMarkedFrame(int frame) {
  markedFrame_ = frame;
  UpdateMarker();
}

void ChannelChart::BringIntoView(int frame) {
  const std::optional<std::size_t> point = placement_.PointOfFrame(frame);
  if (!point || lines_.empty()) return;
  const double x = placement_.X()[*point];
  const XRange view = viewport_.View();
  if (view.Contains(x)) return;
  // As wide as it was; stepping past an edge walks the view along.
  const double width = view.Width();
  // Width 100, view 100 to 200: x = 250 gives 160 to 260 with x at 90 %, x = 50 gives 40 to 140
  // with x at 10 %.
  const double low = x < view.Low ? x - width * kEdgeRoom : x - width * (1 - kEdgeRoom);
  HideReadout();
  Viewport().SetView(low, low + width);
  ApplyView();
}

void ChannelChart::UpdateMarker() {
  const QRectF plot = chart()->plotArea();
  const std::optional<std::size_t> point = placement_.PointOfFrame(markedFrame_);
  // The marker shows only for a placed frame inside the view with a plot of some width; otherwise
  // it is cleared.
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

void ChannelChart::UpdateLegend() {
  // A log's legend counts all its frames, as its report does; an archive's
  // counts the frames in view (the whole of a million frames says little).
  const bool whole = Frames().Labels == FrameLabels::BusTimes;
  const std::vector<ChartStatistics>& counted = whole ? whole_ : inView_;
  std::vector<ChartOverlay::LegendLine> legend;
  for (const ChartLegendEntry& entry : input_.Legend)
    legend.push_back({entry.Look.Colour, entry.Text, entry.Look.Stroke});
  // Legend entries from the input replace the per-channel lines altogether.
  for (std::size_t i = 0; i < lines_.size() && input_.Legend.empty(); ++i) {
    const ChartColumn& column = *input_.Channels[i];
    // The frames beyond the limits, counted as the statistics are.
    const BeyondCounts beyond =
        whole ? limitMarks_.WholeCounts(i) : limitMarks_.CountsIn(i, viewport_.View());
    legend.push_back({series_.LookOf(i).Colour,
                      LegendText(column.Name, column.Unit, counted[i], decimalSeparator_,
                                 BeyondCountsText(beyond)),
                      std::nullopt});
  }
  const int legendHeight = overlay_->SetLegend(legend, font());
  const int m = chart_style::kMargin;
  const QMargins margins(m, m + legendHeight, m, m);
  // Only a change is applied: new margins move the plot area, and plotAreaChanged then runs
  // ApplyView again.
  if (chart()->margins() != margins) chart()->setMargins(margins);
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  // The base resizes the chart first, so ApplyView reads the new plot width.
  QChartView::resizeEvent(event);
  ApplyView();
}

ChartOverlay::HiddenForExport ChannelChart::OverlayHiddenForExport() {
  // The guard restores what it hid when it goes out of scope.
  return ChartOverlay::HiddenForExport(*overlay_);
}

}  // namespace kestrovan::ui
