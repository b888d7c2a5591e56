#include "ui/chart/chart_limit_marks.h"

#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "report/limit_texts.h"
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
// every point it would. The strokes go in one call.
void DrawMarks(QPainter& painter, const BeyondLevelPoints& points, const QColor& colour,
               const PixelMapping& mapping, double radius) {
  const std::vector<BeyondMark> marks = points.MarksIn(mapping, radius);
  if (marks.empty()) return;
  std::vector<QLineF> strokes;
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (const BeyondMark& mark : marks) {
    if (mark.IsDot()) {
      painter.drawEllipse(QPointF(mark.X, mark.Top), radius, radius);
    } else {
      strokes.emplace_back(mark.X, mark.Top, mark.X, mark.Bottom);
    }
  }
  if (strokes.empty()) return;
  painter.setPen(QPen(colour, 2 * radius, Qt::SolidLine, Qt::RoundCap));
  painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
}

void DrawPoints(QPainter& painter, const BeyondLevelPoints& points, const QColor& colour,
                const PixelMapping& mapping, double radius, bool eachPoint) {
  if (eachPoint) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    DrawDots(painter, points.In(mapping.X), mapping, radius);
  } else {
    DrawMarks(painter, points, colour, mapping, radius);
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
  std::vector<BeyondPoint> yellow;
  std::vector<BeyondPoint> red;
  for (std::size_t f = 0; f < frames; ++f) {
    if ((beyond[f] & bit) == 0) continue;
    // A counted run's level is its value's own, as the value box shows it.
    const kestrovan::Verdict verdict = kestrovan::Judge(limits, values[f]);
    if (verdict.Severity == kestrovan::Level::Within) continue;
    const bool isRed = verdict.Severity == kestrovan::Level::Red;
    ++(isRed ? whole_.Red : whole_.Yellow);
    const std::optional<std::size_t> point = placement.PointOfFrame(static_cast<int>(f) + 1);
    if (!point) continue;
    (isRed ? red : yellow)
        .push_back({QPointF(placement.X()[*point], values[f]), verdict.Direction});
  }
  yellow_ = BeyondLevelPoints(std::move(yellow));
  red_ = BeyondLevelPoints(std::move(red));
}

BeyondCounts BeyondPoints::In(XRange view) const {
  return {static_cast<int>(red_.In(view).size()), static_cast<int>(yellow_.In(view).size())};
}

std::span<const QPointF> BeyondPoints::PointsIn(kestrovan::Level level, XRange view) const {
  return Of(level).In(view);
}

const BeyondLevelPoints& BeyondPoints::Of(kestrovan::Level level) const {
  if (level == kestrovan::Level::Red) return red_;
  if (level == kestrovan::Level::Yellow) return yellow_;
  return none_;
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

QString ChartLimitMarks::VerdictAt(int channel, int frame, double value,
                                   char decimalSeparator) const {
  if (limits_ == nullptr || levels_ == nullptr || channel < 0 ||
      channel >= static_cast<int>(limits_->Channels.size()) || frame < 1 ||
      static_cast<std::size_t>(frame) > levels_->Count()) {
    return QString();
  }
  // Only a counted run is beyond: a value past a limit before its run is as
  // long as the persistence asks is not coloured, and not called so here.
  if ((levels_->Beyond[static_cast<std::size_t>(frame - 1)] & (1U << channel)) == 0) {
    return QString();
  }
  const kestrovan::Verdict verdict =
      kestrovan::Judge(limits_->Channels[static_cast<std::size_t>(channel)], value);
  return QString::fromStdString(
      kestrovan::VerdictText(*limits_, channel, value, verdict, decimalSeparator));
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
  DrawPoints(painter, beyond.Of(kestrovan::Level::Yellow), VbColor(kLimitAmber), mapping, radius,
             pointsShown);
  DrawPoints(painter, beyond.Of(kestrovan::Level::Red), VbColor(kLimitRed), mapping, radius,
             pointsShown);
}

}  // namespace kestrovan::ui
