#include "ui/chart/chart_limit_marks.h"

#include <QFontMetrics>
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

void AddBounds(int channel, kestrovan::Level level, const kestrovan::LimitRange& range,
               char decimalSeparator, std::vector<LimitLine>& lines) {
  const std::pair<double, kestrovan::Side> bounds[] = {{range.Low, kestrovan::Side::Low},
                                                       {range.High, kestrovan::Side::High}};
  for (const auto& [bound, side] : bounds) {
    if (!std::isfinite(bound)) continue;
    lines.push_back({bound, level,
                     QString::fromStdString(
                         kestrovan::LimitLineText(channel, level, side, bound, decimalSeparator))});
  }
}

// A label's gap to its line and to the plot's right edge.
constexpr int kLabelGap = 2;

void DrawLines(QPainter& painter, const std::vector<LimitLine>& lines, const QColor& colour,
               const PixelMapping& mapping) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  const QFontMetrics metrics(painter.font());
  for (const LimitLine& line : lines) {
    // A thin line on whole pixels, whatever the chart's antialiasing: a
    // limit reads as a crisp rule, not as a smudge over two rows.
    QPen pen(colour, 1, line.Severity == kestrovan::Level::Red ? Qt::SolidLine : Qt::DashLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const double y = std::floor(mapping.PixelOf(mapping.X.Low, line.Value).y()) + 0.5;
    painter.drawLine(QPointF(mapping.Left, y), QPointF(mapping.Left + mapping.Width, y));
    // The label above its line's right end; below it where the plot's top
    // leaves no room.
    const double right = mapping.Left + mapping.Width - kLabelGap;
    const double width = metrics.horizontalAdvance(line.Label);
    const double above = y - kLabelGap - metrics.descent();
    const double baseline = above - metrics.ascent() >= mapping.Bottom - mapping.Height
                                ? above
                                : y + kLabelGap + metrics.ascent();
    painter.drawText(QPointF(right - width, baseline), line.Label);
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

std::vector<LimitLine> LimitLinesOf(int channel, const kestrovan::ChannelLimits& limits,
                                    char decimalSeparator) {
  std::vector<LimitLine> lines;
  if (!limits.Checked) return lines;
  AddBounds(channel, kestrovan::Level::Yellow, limits.Yellow, decimalSeparator, lines);
  AddBounds(channel, kestrovan::Level::Red, limits.Red, decimalSeparator, lines);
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
                           int channel, const kestrovan::LimitSet& limits,
                           const kestrovan::FrameLevels& levels) {
  const std::uint32_t bit = 1U << channel;
  const std::size_t frames = std::min(values.size(), levels.Beyond.size());
  std::vector<BeyondPoint> yellow;
  std::vector<BeyondPoint> red;
  for (std::size_t f = 0; f < frames; ++f) {
    if ((levels.Beyond[f] & bit) == 0) continue;
    // The verdict the value box shows.
    const kestrovan::Verdict verdict = kestrovan::VerdictAt(limits, levels, f, channel, values[f]);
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
    beyond_.push_back(judged ? BeyondPoints(placement, column->Values, channel, *limits_, *levels_)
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
  // Only an episode's frames are beyond: a value past a limit in a run too
  // short to count says so.
  const auto index = static_cast<std::size_t>(frame - 1);
  const kestrovan::Verdict verdict =
      kestrovan::VerdictAt(*limits_, *levels_, index, channel, value);
  if (verdict.Severity == kestrovan::Level::Within) {
    const auto pending = kestrovan::PendingAt(*levels_, index, channel);
    return pending ? QString::fromStdString(kestrovan::PendingValueText(*pending)) : QString();
  }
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
                           bool pointsShown, double pointRadius, const QColor& colour,
                           char decimalSeparator) const {
  if (limits_ == nullptr || plotted >= channels_.size()) return;
  const int channel = channels_[plotted];
  if (channel < 0 || channel >= static_cast<int>(limits_->Channels.size())) return;
  const std::vector<LimitLine> lines =
      LimitLinesOf(channel, limits_->Channels[static_cast<std::size_t>(channel)], decimalSeparator);
  if (!lines.empty()) DrawLines(painter, lines, colour, mapping);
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
