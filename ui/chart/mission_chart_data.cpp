/*
 * Prepares a mission archive's channels for charting. MissionPlacement turns frames into x values
 * on one axis, leaving off frames without a time and keeping which frame each point is.
 * MissionLine pairs a channel's values with those x values, splits them into runs at the axis's
 * break distance, and keeps per-block summaries and sums so that statistics, decimated lines and
 * hit tests read summaries wherever a whole block fits. A MissionLine keeps spans into the
 * placement's x values and, when frames are in place, into the caller's values, so both must
 * outlive it.
 */
#include "ui/chart/mission_chart_data.h"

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

  // The first value seeds min and max, so the default fields never take part in the comparison.
  void Take(double y) {
    if (Statistics.Count == 0) Statistics.Min = Statistics.Max = y;
    Statistics.Min = std::min(Statistics.Min, y);
    Statistics.Max = std::max(Statistics.Max, y);
    Sum += y;
    ++Statistics.Count;
  }
  // The block's sum comes from the caller because the block adds its count, min and max but not a
  // total; an empty block changes nothing.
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
    // With no values the count stays 0 and Mean keeps its default.
    if (s.Count > 0) s.Mean = Sum / s.Count;
    return s;
  }
};

}  // namespace

MissionPlacement::MissionPlacement(const MissionFrames& frames, MissionAxis axis) : axis_(axis) {
  // A negative frame count is taken as no frames.
  const auto count = static_cast<std::size_t>(std::max(0, frames.Count));
  if (axis == MissionAxis::FrameNumber) {
    x_.resize(count);
    // Frame numbers run 1..N, and frames_ stays empty, so every point is in place.
    for (std::size_t i = 0; i < count; ++i) x_[i] = static_cast<double>(i + 1);
    return;
  }
  const std::vector<std::optional<double>>* times =
      axis == MissionAxis::ReceiveTime ? frames.ReceiveTimes : frames.BusTimes;
  // Without times for this axis, the placement has no points.
  if (times == nullptr) return;
  const std::size_t n = std::min(count, times->size());
  x_.reserve(n);
  // While no frame has been left off, point i is frame i + 1 and frames_ stays empty. For example,
  // with times [a, none, c], x_ becomes [a, c] and frames_ becomes [1, 3]. With [a, b, none],
  // frames_ stays empty because no timed frame follows the gap.
  bool inPlace = true;
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<double>& t = (*times)[i];
    if (!t) {
      inPlace = false;
      continue;
    }
    if (!inPlace && frames_.empty()) {
      // The first gap in archive order: the frames so far were in place.
      for (std::size_t k = 0; k < x_.size(); ++k) frames_.push_back(static_cast<int>(k + 1));
    }
    x_.push_back(*t);
    if (!inPlace) frames_.push_back(static_cast<int>(i + 1));
  }
}

int MissionPlacement::FrameAt(std::size_t i) const {
  // When frames_ is filled, an index past its end throws from at().
  return frames_.empty() ? static_cast<int>(i + 1) : frames_.at(i);
}

std::optional<std::size_t> MissionPlacement::PointOfFrame(int frame) const {
  if (frame < 1) return std::nullopt;
  if (frames_.empty()) {
    if (static_cast<std::size_t>(frame) > x_.size()) return std::nullopt;
    return static_cast<std::size_t>(frame - 1);
  }
  // frames_ is built in ascending frame order, so a binary search finds the point.
  const auto found = std::lower_bound(frames_.begin(), frames_.end(), frame);
  if (found == frames_.end() || *found != frame) return std::nullopt;
  return static_cast<std::size_t>(found - frames_.begin());
}

XRange MissionPlacement::Full() const {
  if (x_.empty()) return {0, 1};
  // With 3 frames, x runs from 0.5 to 3.5, so each frame sits in the middle of its own unit.
  if (axis_ == MissionAxis::FrameNumber) return {0.5, static_cast<double>(x_.size()) + 0.5};
  const auto [low, high] = std::minmax_element(x_.begin(), x_.end());
  // For times from 1000 to 1500, the margin is 5 s, giving 995..1505. For a 50 s span, 1 % is 0.5,
  // so the one-second floor applies.
  const double pad = std::max(1.0, (*high - *low) * 0.01);
  return {*low - pad, *high + pad};
}

double MissionPlacement::MinWidth() const {
  return axis_ == MissionAxis::FrameNumber ? kMinRowsInView : kMinSecondsInView;
}

double MissionPlacement::LineBreak() const {
  switch (axis_) {
    case MissionAxis::FrameNumber:
      return kNeverBreak;
    case MissionAxis::ReceiveTime:
      return kReceiveGapSeconds;
    case MissionAxis::BusTime:
      return kPassBreakSeconds;
  }
  // This is reached only for a value outside the enumerators.
  return kNeverBreak;
}

QPointF PixelMapping::PixelOf(double x, double y) const {
  const double px = Left + (x - X.Low) / X.Width() * Width;
  const double span = YHigh - YLow;
  // When all y values are equal, the span is 0, and points are drawn at half height instead of
  // dividing by zero.
  const double py = Bottom - (span > 0 ? (y - YLow) / span * Height : Height / 2);
  return {px, py};
}

MissionLine::MissionLine(const MissionPlacement& placement,
                         const std::vector<std::optional<double>>& values) {
  const std::span<const double> x = placement.X();
  if (placement.FramesInPlace()) {
    // In place, x and y are the first n entries of both, where n is the shorter length, and no
    // values are copied.
    const std::size_t n = std::min(x.size(), values.size());
    series_ = {x.first(n), std::span<const std::optional<double>>(values).first(n)};
  } else {
    ownedY_.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      const auto frame = static_cast<std::size_t>(placement.FrameAt(i));
      // Each point takes its own frame's value. A frame beyond the values vector leaves an empty
      // optional.
      if (frame <= values.size()) ownedY_[i] = values[frame - 1];
    }
    series_ = {x, ownedY_};
  }
  runs_ = SplitAtGaps(series_, placement.LineBreak());
  blocks_ = DecimationBlocks(series_);
  const std::size_t n = series_.X.size();
  // There is one sum per block of kSize points, and the last, partial block is included by
  // rounding up.
  blockSums_.assign((n + DecimationBlocks::kSize - 1) / DecimationBlocks::kSize, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (series_.Y[i]) blockSums_[i / DecimationBlocks::kSize] += *series_.Y[i];
  }
}

ChartStatistics MissionLine::StatisticsIn(double low, double high) const {
  constexpr std::size_t kSize = DecimationBlocks::kSize;
  const std::span<const PointSummary> blocks = blocks_.For(series_);
  Gathered gathered;
  const auto x = series_.X.begin();
  for (const SeriesRun& run : runs_) {
    // Runs lying wholly outside [low, high] are skipped. Within a run x ascends, because going
    // back breaks a run, so binary search finds the stretch.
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
      if (series_.Y[i]) gathered.Take(*series_.Y[i]);
      ++i;
    }
  }
  return gathered.Result();
}

std::vector<QList<QPointF>> MissionLine::LinesIn(const DecimationView& whole) const {
  std::vector<QList<QPointF>> lines;
  // Every value in view, of all the runs together, decides whether the
  // points themselves are drawn.
  const DecimationView& view = whole;
  // Points are drawn individually only when the values in view, spaced kPixelsBetweenShownPoints
  // apart, fit within the view's columns.
  const bool everyPoint = StatisticsIn(view.Low, view.High).Count * kPixelsBetweenShownPoints <=
                          static_cast<double>(view.Columns);
  // This converts kJoinPixels into x units. For example, a view of 0..1000 over 500 columns gives
  // 2 * 1000 / 500 = 4.
  const double joinGap = view.Columns > 0 ? kJoinPixels * (view.High - view.Low) / view.Columns : 0;
  for (const SeriesRun& run : runs_) {
    if (series_.X[run.Begin] > view.High || series_.X[run.End - 1] < view.Low) continue;
    DecimatedLine drawn = Decimate(series_, run, view, blocks_, everyPoint);
    if (drawn.Points.isEmpty()) continue;
    // Joined only going on to the right: a run that starts further left (a
    // BusTime reset) has a line of its own.
    if (!lines.empty()) {
      const double lastX = lines.back().back().x();
      const double nextX = drawn.Points.front().x();
      // A run is appended to the previous line only when it starts at or after that line's last x
      // and within joinGap of it.
      if (nextX >= lastX && nextX - lastX < joinGap) {
        lines.back().append(drawn.Points);
        continue;
      }
    }
    lines.push_back(std::move(drawn.Points));
  }
  return lines;
}

std::optional<MissionLine::Hit> MissionLine::NearestTo(const PixelMapping& mapping, QPointF at,
                                                       double radius) const {
  // A zero or NaN width would make perPixel undefined, so there is no hit.
  if (!(mapping.Width > 0) || !(mapping.X.Width() > 0)) return std::nullopt;
  const double perPixel = mapping.X.Width() / mapping.Width;
  // The pixel window at.x() ± radius is mapped back to an x range, so that only points in it are
  // measured.
  const double low = mapping.X.Low + (at.x() - radius - mapping.Left) * perPixel;
  const double high = mapping.X.Low + (at.x() + radius - mapping.Left) * perPixel;
  std::optional<Hit> best;
  const auto x = series_.X.begin();
  for (const SeriesRun& run : runs_) {
    if (series_.X[run.Begin] > high || series_.X[run.End - 1] < low) continue;
    const auto from = std::lower_bound(x + run.Begin, x + run.End, low) - x;
    const auto to = std::upper_bound(x + from, x + run.End, high) - x;
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
      if (!series_.Y[i]) continue;
      const QPointF p = mapping.PixelOf(series_.X[i], *series_.Y[i]);
      const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
      // On equal distances, the earlier point is kept.
      if (distance <= radius && (!best || distance < best->Distance)) best = Hit{i, distance};
    }
  }
  return best;
}

NiceRange FitMissionValues(std::span<const ChartStatistics> inView,
                           std::span<const ChartStatistics> whole) {
  // Values in view are tried first. When no channel has any, the whole archive is used, and with
  // no values anywhere the range is 0..1.
  for (const std::span<const ChartStatistics> statistics : {inView, whole}) {
    bool any = false;
    double low = 0;
    double high = 0;
    for (const ChartStatistics& s : statistics) {
      if (s.Count == 0) continue;
      low = any ? std::min(low, s.Min) : s.Min;
      high = any ? std::max(high, s.Max) : s.Max;
      any = true;
    }
    if (!any) continue;
    // A single value stands in the middle of a range of two.
    return low == high ? NiceRangeOf(low - 1, high + 1) : NiceRangeOf(low, high);
  }
  return NiceRangeOf(0, 1);
}

QString UtcText(double seconds) {
  const QDateTime time =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), QTimeZone::utc());
  return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString MissionReadoutText(const MissionChannel& channel, int frame, double value,
                           std::optional<double> receiveTime, std::optional<double> busTime,
                           bool nameTheChannel, char decimalSeparator) {
  // A receive time takes precedence over BusTime. BusTime is always formatted with '.', while the
  // value uses the caller's separator.
  const QString where =
      receiveTime ? UtcText(*receiveTime) + QStringLiteral(" UTC")
      : busTime   ? QStringLiteral("BusTime %1 sec")
                      .arg(QString::fromStdString(kestrovan::FormatGeneral(*busTime, '.')))
                : QString();
  QString text = QStringLiteral("Frame #%1   ").arg(frame);
  if (!where.isEmpty()) text += where + QStringLiteral("   ");
  text += QString::fromStdString(kestrovan::FormatGeneral(value, decimalSeparator));
  if (!channel.Unit.isEmpty()) text += QLatin1Char(' ') + channel.Unit;
  // The name is prepended last, so it leads the whole text.
  if (nameTheChannel && !channel.Name.isEmpty())
    text = channel.Name + QStringLiteral(":   ") + text;
  return text;
}

}  // namespace kestrovan::ui
