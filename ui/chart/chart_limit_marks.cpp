#include "ui/chart/chart_limit_marks.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ui/widgets/colours.h"

namespace kestrovan::ui {

namespace {

// Where only lines are drawn, a frame beyond its limits is a small dot on
// the line: seen at once, without hiding the curve's shape.
constexpr double kMarkRadius = 2.5;

void AddBounds(const kestrovan::LimitRange& range, const QColor& colour,
               std::vector<LimitLine>& lines) {
  for (const double bound : {range.Low, range.High}) {
    if (std::isfinite(bound)) lines.push_back({bound, colour});
  }
}

std::span<const QPointF> InView(const std::vector<QPointF>& points, XRange view) {
  const auto low = std::lower_bound(points.begin(), points.end(), view.Low,
                                    [](const QPointF& p, double x) { return p.x() < x; });
  const auto high = std::upper_bound(low, points.end(), view.High,
                                     [](double x, const QPointF& p) { return x < p.x(); });
  return {low, high};
}

void DrawLines(QPainter& painter, const std::vector<LimitLine>& lines,
               const PixelMapping& mapping) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  for (const LimitLine& line : lines) {
    // A thin line on whole pixels, whatever the chart's antialiasing: a
    // limit reads as a crisp rule, not as a smudge over two rows.
    QPen pen(line.Colour, 1, Qt::DashLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const double y = std::floor(mapping.PixelOf(mapping.X.Low, line.Value).y()) + 0.5;
    painter.drawLine(QPointF(mapping.Left, y), QPointF(mapping.Left + mapping.Width, y));
  }
  painter.restore();
}

// Each point a dot of `radius`: the few points of a zoomed-in view.
void DrawDots(QPainter& painter, std::span<const QPointF> points, const PixelMapping& mapping,
              double radius) {
  for (const QPointF& point : points)
    painter.drawEllipse(mapping.PixelOf(point.x(), point.y()), radius, radius);
}

// The points as marks of `radius`, pixel column by pixel column: the points
// of a column closer than a mark's width are one stroke, so that a
// zoomed-out view of a long violation (a million frames, a few hundred
// columns) costs a stroke or two a column, not a dot a frame, and covers
// every point it would.
void DrawMarks(QPainter& painter, std::span<const QPointF> points, const PixelMapping& mapping,
               double radius) {
  QPen pen(painter.brush().color(), 2 * radius, Qt::SolidLine, Qt::RoundCap);
  std::vector<double> rows;
  const auto drawColumn = [&](double x) {
    std::sort(rows.begin(), rows.end());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= rows.size(); ++i) {
      if (i < rows.size() && rows[i] - rows[i - 1] <= 2 * radius) continue;
      if (rows[i - 1] - rows[first] < 0.5) {
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(x, rows[first]), radius, radius);
      } else {
        painter.setPen(pen);
        painter.drawLine(QPointF(x, rows[first]), QPointF(x, rows[i - 1]));
      }
      first = i;
    }
    rows.clear();
  };
  double column = 0;
  double columnX = 0;
  for (const QPointF& point : points) {
    const QPointF pixel = mapping.PixelOf(point.x(), point.y());
    const double at = std::floor(pixel.x());
    if (!rows.empty() && at != column) drawColumn(columnX);
    if (rows.empty()) {
      column = at;
      columnX = pixel.x();
    }
    rows.push_back(pixel.y());
  }
  if (!rows.empty()) drawColumn(columnX);
}

void DrawPoints(QPainter& painter, std::span<const QPointF> points, const QColor& colour,
                const PixelMapping& mapping, double radius, bool eachPoint) {
  if (points.empty()) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  if (eachPoint) {
    DrawDots(painter, points, mapping, radius);
  } else {
    DrawMarks(painter, points, mapping, radius);
  }
}

}  // namespace

std::vector<LimitLine> LimitLinesOf(const kestrovan::ChannelLimits& limits) {
  std::vector<LimitLine> lines;
  if (!limits.Checked) return lines;
  AddBounds(limits.Yellow, VbColor(kLimitAmber), lines);
  AddBounds(limits.Red, VbColor(kLimitRed), lines);
  return lines;
}

QString BeyondCountsText(const BeyondCounts& counts) {
  QStringList parts;
  if (counts.Red > 0) parts << QStringLiteral("%1 red").arg(counts.Red);
  if (counts.Yellow > 0) parts << QStringLiteral("%1 yellow").arg(counts.Yellow);
  if (parts.isEmpty()) return QString();
  return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

BeyondPoints::BeyondPoints(const ChartPlacement& placement, std::span<const double> values,
                           int channel, const kestrovan::ChannelLimits& limits,
                           std::span<const std::uint32_t> beyond) {
  const std::uint32_t bit = 1U << channel;
  const std::size_t frames = std::min(values.size(), beyond.size());
  for (std::size_t f = 0; f < frames; ++f) {
    if ((beyond[f] & bit) == 0) continue;
    // A counted run's level is its value's own, as the value box shows it.
    const kestrovan::Level level = kestrovan::Judge(limits, values[f]).Severity;
    if (level == kestrovan::Level::Within) continue;
    const bool red = level == kestrovan::Level::Red;
    ++(red ? whole_.Red : whole_.Yellow);
    const std::optional<std::size_t> point = placement.PointOfFrame(static_cast<int>(f) + 1);
    if (!point) continue;
    (red ? red_ : yellow_).emplace_back(placement.X()[*point], values[f]);
  }
  const auto byX = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
  std::stable_sort(yellow_.begin(), yellow_.end(), byX);
  std::stable_sort(red_.begin(), red_.end(), byX);
}

BeyondCounts BeyondPoints::In(XRange view) const {
  return {static_cast<int>(InView(red_, view).size()),
          static_cast<int>(InView(yellow_, view).size())};
}

std::span<const QPointF> BeyondPoints::PointsIn(kestrovan::Level level, XRange view) const {
  if (level == kestrovan::Level::Red) return InView(red_, view);
  if (level == kestrovan::Level::Yellow) return InView(yellow_, view);
  return {};
}

void ChartLimitMarks::SetLimits(std::shared_ptr<const kestrovan::LimitSet> limits,
                                std::shared_ptr<const kestrovan::FrameLevels> levels) {
  limits_ = std::move(limits);
  levels_ = limits_ != nullptr ? std::move(levels) : nullptr;
}

void ChartLimitMarks::Place(const ChartPlacement& placement,
                            const std::vector<std::shared_ptr<const ChartColumn>>& plotted) {
  channels_.clear();
  beyond_.clear();
  for (const auto& column : plotted) {
    channels_.push_back(column->Channel);
    const int channel = column->Channel;
    const bool judged = limits_ != nullptr && levels_ != nullptr && channel >= 0 &&
                        channel < static_cast<int>(limits_->Channels.size()) &&
                        limits_->Channels[static_cast<std::size_t>(channel)].Checked;
    beyond_.push_back(judged ? BeyondPoints(placement, column->Values, channel,
                                            limits_->Channels[static_cast<std::size_t>(channel)],
                                            levels_->Beyond)
                             : BeyondPoints());
  }
}

BeyondCounts ChartLimitMarks::WholeCounts(std::size_t plotted) const {
  return plotted < beyond_.size() ? beyond_[plotted].Whole() : BeyondCounts{};
}

BeyondCounts ChartLimitMarks::CountsIn(std::size_t plotted, XRange view) const {
  return plotted < beyond_.size() ? beyond_[plotted].In(view) : BeyondCounts{};
}

void ChartLimitMarks::Draw(QPainter& painter, std::size_t plotted, const PixelMapping& mapping,
                           bool pointsShown, double pointRadius) const {
  if (limits_ == nullptr || plotted >= channels_.size()) return;
  const int channel = channels_[plotted];
  if (channel < 0 || channel >= static_cast<int>(limits_->Channels.size())) return;
  const std::vector<LimitLine> lines =
      LimitLinesOf(limits_->Channels[static_cast<std::size_t>(channel)]);
  if (!lines.empty()) DrawLines(painter, lines, mapping);
  if (plotted >= beyond_.size()) return;
  // Red over yellow, where both fall on one pixel.
  const double radius = pointsShown ? pointRadius : kMarkRadius;
  const BeyondPoints& beyond = beyond_[plotted];
  DrawPoints(painter, beyond.PointsIn(kestrovan::Level::Yellow, mapping.X), VbColor(kLimitAmber),
             mapping, radius, pointsShown);
  DrawPoints(painter, beyond.PointsIn(kestrovan::Level::Red, mapping.X), VbColor(kLimitRed),
             mapping, radius, pointsShown);
}

}  // namespace kestrovan::ui
