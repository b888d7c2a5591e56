/*
 * Lays a chart's frames along its x axis and turns one channel's values into drawable lines,
 * statistics and hit tests. ChartPlacement picks each frame's x (its number, or its receive or bus
 * time, leaving out frames without a time) and keeps the map from point index to 1-based frame.
 * ChartLine reads a placement and the channel's values into one series, then splits it three ways:
 * runs broken at time gaps, stretches that ascend in x, and fixed-size decimation blocks with
 * their sums. Later queries search these by binary search instead of walking every value.
 */
#include "ui/chart/chart_lines.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

#include "report/number_format.h"

namespace kestrovan::ui {

namespace {

// A line of archive order joins every value, however far apart.
constexpr double kNeverBreak = std::numeric_limits<double>::infinity();

// Count, min, max and sum, gathered a value or a block at a time.
struct Gathered {
  ChartStatistics Statistics;
  double Sum = 0;

  // The first value seeds min and max, so the starting zeros of ChartStatistics never count as
  // data.
  void Take(double y) {
    if (Statistics.Count == 0) Statistics.Min = Statistics.Max = y;
    Statistics.Min = std::min(Statistics.Min, y);
    Statistics.Max = std::max(Statistics.Max, y);
    Sum += y;
    ++Statistics.Count;
  }
  // Merges a whole decimation block at once. An empty block is skipped so that its min and max
  // cannot seed the result.
  void TakeBlock(const PointSummary& block, double sum) {
    if (block.Count == 0) return;
    if (Statistics.Count == 0) Statistics.Min = block.MinValue, Statistics.Max = block.MaxValue;
    Statistics.Min = std::min(Statistics.Min, block.MinValue);
    Statistics.Max = std::max(Statistics.Max, block.MaxValue);
    Sum += sum;
    Statistics.Count += static_cast<int>(block.Count);
  }
  ChartStatistics Result() const {
    ChartStatistics s = Statistics;
    // Mean stays at its default when nothing was taken, so an empty range gives no division by
    // zero.
    if (s.Count > 0) s.Mean = Sum / s.Count;
    return s;
  }
};

}  // namespace

// The frame axis numbers points 1..count. A time axis uses the chosen times, and any frame without
// one is dropped.
ChartPlacement::ChartPlacement(const ChartFrames& frames, ChartAxis axis) : axis_(axis) {
  const std::size_t count = frames.Count();
  if (axis == ChartAxis::Frames) {
    ownX_.resize(count);
    for (std::size_t i = 0; i < count; ++i) ownX_[i] = static_cast<double>(i + 1);
    x_ = ownX_;
    return;
  }
  // Only the first n frames can be placed when the time list is shorter than the frame count.
  const std::vector<double>& times =
      axis == ChartAxis::ReceiveTime ? frames.ReceiveTimes : frames.BusTimes;
  const std::size_t n = std::min(count, times.size());
  const auto firstGap = static_cast<std::size_t>(
      std::find_if(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n),
                   [](double t) { return !HasValue(t); }) -
      times.begin());
  // When every time is present, x_ views the frames' own vector, so the ChartFrames must outlive
  // this placement. frames_ stays empty, meaning point i is frame i + 1.
  if (firstGap == n) {
    x_ = std::span<const double>(times).first(n);
    FindDescents();
    return;
  }
  // Frames without a time are left off: the others' times and frames, copied.
  ownX_.assign(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(firstGap));
  // frames_ is built in ascending order, which PointOfFrame's binary search needs. For example,
  // times {1.0, none, 3.0} give ownX_ {1, 3} and frames_ {1, 3}.
  frames_.resize(firstGap);
  for (std::size_t k = 0; k < firstGap; ++k) frames_[k] = static_cast<int>(k + 1);
  for (std::size_t i = firstGap; i < n; ++i) {
    if (!HasValue(times[i])) continue;
    ownX_.push_back(times[i]);
    frames_.push_back(static_cast<int>(i + 1));
  }
  x_ = ownX_;
  FindDescents();
}

// Records each index where x drops below its predecessor, such as a bus-time reset. Between two
// descents x ascends, so each stretch can be binary searched.
void ChartPlacement::FindDescents() {
  for (std::size_t i = 1; i < x_.size(); ++i) {
    if (x_[i] < x_[i - 1]) descents_.push_back(i);
  }
}

int ChartPlacement::FrameAt(std::size_t i) const {
  // at() throws for an index past the dropped-frame map rather than reading beyond it.
  return frames_.empty() ? static_cast<int>(i + 1) : frames_.at(i);
}

std::vector<int> ChartPlacement::FramesIn(XRange view) const {
  std::vector<int> frames;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (view.Contains(x_[i])) frames.push_back(FrameAt(i));
  }
  return frames;
}

// The inverse of FrameAt. A frame that was left off for lacking a time gives nullopt: with frames_
// {1, 3}, frame 2 finds 3 and returns none.
std::optional<std::size_t> ChartPlacement::PointOfFrame(int frame) const {
  if (frame < 1) return std::nullopt;
  if (frames_.empty()) {
    if (static_cast<std::size_t>(frame) > x_.size()) return std::nullopt;
    return static_cast<std::size_t>(frame - 1);
  }
  const auto found = std::lower_bound(frames_.begin(), frames_.end(), frame);
  if (found == frames_.end() || *found != frame) return std::nullopt;
  return static_cast<std::size_t>(found - frames_.begin());
}

XRange ChartPlacement::Full() const {
  return FullRangeOf(x_, axis_ == ChartAxis::Frames);
}

double ChartPlacement::MinWidth() const {
  return axis_ == ChartAxis::Frames ? kMinRowsInView : kMinSecondsInView;
}

bool ChartPlacement::PointsApartIn(XRange view, double plotWidth) const {
  if (axis_ == ChartAxis::Frames) return PointsStandApart(x_, view, true, plotWidth);
  // The frames in view, found stretch by stretch; more than the plot has
  // pixels already stand too close, so no more are gathered.
  const auto most = static_cast<std::size_t>(std::max(0.0, plotWidth)) + 2;
  std::vector<double> inView;
  std::size_t begin = 0;
  // The loop runs descents_.size() + 1 times, the last pass covering the stretch from the final
  // descent to the end of x_.
  for (std::size_t k = 0; k <= descents_.size() && inView.size() < most; ++k) {
    const std::size_t end = k < descents_.size() ? descents_[k] : x_.size();
    const auto first = std::lower_bound(x_.begin() + static_cast<std::ptrdiff_t>(begin),
                                        x_.begin() + static_cast<std::ptrdiff_t>(end), view.Low);
    const auto last =
        std::upper_bound(first, x_.begin() + static_cast<std::ptrdiff_t>(end), view.High);
    const auto take = std::min(static_cast<std::size_t>(last - first), most - inView.size());
    inView.insert(inView.end(), first, first + static_cast<std::ptrdiff_t>(take));
    begin = end;
  }
  return PointsStandApart(inView, view, false, plotWidth);
}

double ChartPlacement::LineBreak() const {
  switch (axis_) {
    case ChartAxis::Frames:
      return kNeverBreak;
    case ChartAxis::ReceiveTime:
      return kReceiveGapSeconds;
    case ChartAxis::BusTime:
      return kPassBreakSeconds;
  }
  return kNeverBreak;
}

QPointF PixelMapping::PixelOf(double x, double y) const {
  // Linear in both axes. With Left 10, X 0..100 and Width 200, x = 50 maps to px 110. A flat y
  // range puts every value at mid-height.
  const double px = Left + (x - X.Low) / X.Width() * Width;
  const double span = YHigh - YLow;
  const double py = Bottom - (span > 0 ? (y - YLow) / span * Height : Height / 2);
  return {px, py};
}

ChartLine::ChartLine(const ChartPlacement& placement, std::span<const double> values) {
  const std::span<const double> x = placement.X();
  // When frames and points coincide, the series views x and the values directly, trimmed to the
  // shorter of the two.
  if (placement.FramesInPlace()) {
    const std::size_t n = std::min(x.size(), values.size());
    series_ = {x.first(n), values.first(n)};
  } else {
    // Otherwise each point takes the value of its own frame. A frame past the end of values stays
    // kNoValue.
    ownedY_.assign(x.size(), kNoValue);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const auto frame = static_cast<std::size_t>(placement.FrameAt(i));
      if (frame <= values.size()) ownedY_[i] = values[frame - 1];
    }
    series_ = {x, ownedY_};
  }
  runs_ = SplitAtGaps(series_, placement.LineBreak());
  blocks_ = DecimationBlocks(series_);
  const std::size_t n = series_.X.size();
  // A new ascending stretch starts at index 0 and wherever x drops. Each index then extends the
  // current stretch's End.
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || series_.X[i] < series_.X[i - 1]) ascending_.push_back({i, i});
    ascending_.back().End = i + 1;
  }
  // One sum per block, rounded up, so a trailing partial block has its own slot. Missing values
  // add nothing, and values_ counts only present ones.
  blockSums_.assign((n + DecimationBlocks::kSize - 1) / DecimationBlocks::kSize, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!HasValue(series_.Y[i])) continue;
    blockSums_[i / DecimationBlocks::kSize] += series_.Y[i];
    ++values_;
  }
}

ChartStatistics ChartLine::StatisticsIn(double low, double high) const {
  constexpr std::size_t kSize = DecimationBlocks::kSize;
  const std::span<const PointSummary> blocks = blocks_.For(series_);
  Gathered gathered;
  const auto x = series_.X.begin();
  for (const SeriesRun& run : ascending_) {
    // A stretch lying wholly outside [low, high] is skipped without searching it.
    if (series_.X[run.Begin] > high || series_.X[run.End - 1] < low) continue;
    const auto from =
        static_cast<std::size_t>(std::lower_bound(x + run.Begin, x + run.End, low) - x);
    const auto to = static_cast<std::size_t>(std::upper_bound(x + from, x + run.End, high) - x);
    for (std::size_t i = from; i < to;) {
      // A whole block within the stretch is taken from its summary.
      if (i % kSize == 0 && i + kSize <= to && !blocks.empty()) {
        gathered.TakeBlock(blocks[i / kSize], blockSums_[i / kSize]);
        i += kSize;
        continue;
      }
      if (HasValue(series_.Y[i])) gathered.Take(series_.Y[i]);
      ++i;
    }
  }
  return gathered.Result();
}

std::vector<QList<QPointF>> ChartLine::LinesIn(const DecimationView& view,
                                               std::optional<std::size_t> inView) const {
  std::vector<QList<QPointF>> lines;
  // Every value in view, of all the runs together, decides whether they are
  // drawn as they are: a thousand short passes in view stand far closer
  // than the few values of each one.
  const double most = kDrawnPerColumn * static_cast<double>(view.Columns);
  // A line of few values is drawn whole, as it is (the plot area clips it).
  const bool fewInAll = static_cast<double>(values_) <= most;
  // inView lets a caller that already knows the count in view skip StatisticsIn. Otherwise the
  // count comes from the block summaries.
  const bool everyPoint = fewInAll || static_cast<double>(inView.value_or(static_cast<std::size_t>(
                                          StatisticsIn(view.Low, view.High).Count))) <= most;
  // joinGap is kJoinPixels columns in x units: a view of 0..1000 over 500 columns makes each
  // column 2 units wide. With no columns it is 0, and no runs are joined.
  const double joinGap = view.Columns > 0 ? kJoinPixels * (view.High - view.Low) / view.Columns : 0;
  for (const SeriesRun& run : runs_) {
    QList<QPointF> points;
    // A short line keeps every run whole even out of view. A long line decimates only the runs
    // that overlap the view.
    if (fewInAll) {
      for (std::size_t i = run.Begin; i < run.End; ++i) {
        if (HasValue(series_.Y[i])) points.append(QPointF(series_.X[i], series_.Y[i]));
      }
    } else if (series_.X[run.Begin] <= view.High && series_.X[run.End - 1] >= view.Low) {
      points = Decimate(series_, run, view, blocks_, everyPoint).Points;
    }
    if (points.isEmpty()) continue;
    // Joined only going on to the right: a run that starts further left (a
    // BusTime reset) has a line of its own.
    if (!lines.empty()) {
      const double lastX = lines.back().back().x();
      const double nextX = points.front().x();
      // A gap of less than joinGap would not show on screen, so the next run continues the
      // previous line instead of starting a new one.
      if (nextX >= lastX && nextX - lastX < joinGap) {
        lines.back().append(points);
        continue;
      }
    }
    lines.push_back(std::move(points));
  }
  return lines;
}

// Picks the in-view points whose index is flagged in notWhole. Indices past the end of notWhole
// are treated as unflagged.
QList<QPointF> ChartLine::HollowIn(const std::vector<bool>& notWhole, XRange view) const {
  QList<QPointF> points;
  if (notWhole.empty()) return points;
  for (std::size_t i = 0; i < series_.X.size() && i < notWhole.size(); ++i) {
    if (notWhole[i] && HasValue(series_.Y[i]) && view.Contains(series_.X[i]))
      points.append(QPointF(series_.X[i], series_.Y[i]));
  }
  return points;
}

std::optional<ChartLine::Hit> ChartLine::NearestTo(const PixelMapping& mapping, QPointF at,
                                                   double radius) const {
  // A zero-width plot or x range has no pixel scale to search by.
  if (!(mapping.Width > 0) || !(mapping.X.Width() > 0)) return std::nullopt;
  const double perPixel = mapping.X.Width() / mapping.Width;
  // The pixel radius around the pointer, converted into an x interval, bounds the binary search
  // within each run.
  const double low = mapping.X.Low + (at.x() - radius - mapping.Left) * perPixel;
  const double high = mapping.X.Low + (at.x() + radius - mapping.Left) * perPixel;
  std::optional<Hit> best;
  const auto x = series_.X.begin();
  for (const SeriesRun& run : runs_) {
    if (series_.X[run.Begin] > high || series_.X[run.End - 1] < low) continue;
    const auto from = std::lower_bound(x + run.Begin, x + run.End, low) - x;
    const auto to = std::upper_bound(x + from, x + run.End, high) - x;
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
      if (!HasValue(series_.Y[i])) continue;
      // The pixel the point is drawn on: of points on one pixel, the last
      // drawn (the one on top) is found.
      const QPointF exact = mapping.PixelOf(series_.X[i], series_.Y[i]);
      const QPointF p(std::round(exact.x()), std::round(exact.y()));
      const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
      // The <= test lets a later point at an equal distance replace an earlier one.
      if (distance <= radius && (!best || distance <= best->Distance)) best = Hit{i, distance};
    }
  }
  return best;
}

QString UtcText(double seconds) {
  // Seconds are floored, so 12.9 shows the same second as 12.0.
  const QDateTime time =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), QTimeZone::utc());
  return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString PointReadoutText(const QString& name, const QString& unit, int frame, double value,
                         std::optional<double> receiveTime, std::optional<double> busTime,
                         bool nameTheChannel, char decimalSeparator, const QString& timeName) {
  // Receive time wins over bus time. With neither, the text has no time part at all.
  const QString where = receiveTime ? UtcText(*receiveTime) + QStringLiteral(" UTC")
                        : busTime
                            ? QStringLiteral("%1 %2 sec").arg(timeName, BusTimeLabel(*busTime))
                            : QString();
  QString text = QStringLiteral("Frame #%1   ").arg(frame);
  if (!where.isEmpty()) text += where + QStringLiteral("   ");
  text += QString::fromStdString(kestrovan::FormatGeneral(value, decimalSeparator));
  if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
  // With nameTheChannel, name "Temp", unit "C", frame 12 and no times, the text reads "Temp:
  // Frame #12   " followed by the formatted value and " C".
  if (nameTheChannel && !name.isEmpty()) text = name + QStringLiteral(":   ") + text;
  return text;
}

}  // namespace kestrovan::ui
