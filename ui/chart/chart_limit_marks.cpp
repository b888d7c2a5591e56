#include "ui/chart/chart_limit_marks.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "ui/widgets/colours.h"

namespace kestrovan::ui {

namespace {

void AddBounds(const kestrovan::LimitRange& range, const QColor& colour,
               std::vector<LimitLine>& lines) {
  for (const double bound : {range.Low, range.High}) {
    if (std::isfinite(bound)) lines.push_back({bound, colour});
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

void ChartLimitMarks::Draw(QPainter& painter, std::size_t plotted,
                           const PixelMapping& mapping) const {
  if (limits_ == nullptr || plotted >= channels_.size()) return;
  const int channel = channels_[plotted];
  if (channel < 0 || channel >= static_cast<int>(limits_->Channels.size())) return;
  const std::vector<LimitLine> lines =
      LimitLinesOf(limits_->Channels[static_cast<std::size_t>(channel)]);
  if (lines.empty()) return;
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
}

}  // namespace kestrovan::ui
