#include "ui/chart/chart_axes.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui::chart_axes {

namespace {

// A label centred on a tick closer than this to the right end would be cut
// by the chart's edge.
constexpr double kHalfLabelPixels = 32;
// Frames stand at 1, 2, 3 ...; the first one's category starts half a frame
// before it.
constexpr double kFirstFrameStart = 0.5;

// Takes away the ticks so close to the right end of `view` that the chart's
// edge would cut their labels.
void DropTicksAtTheEdge(std::vector<double>& ticks, XRange view, double plotWidth) {
  const double pixelsPerX = plotWidth > 0 ? plotWidth / view.Width() : 0;
  std::erase_if(ticks, [&](double t) { return (view.High - t) * pixelsPerX < kHalfLabelPixels; });
}

}  // namespace

void SetLabels(QCategoryAxis* axis, const Labels& labels, double placeholderAt,
               std::optional<double> startValue) {
  const QStringList before = axis->categoriesLabels();
  bool same = before.size() == static_cast<qsizetype>(labels.size());
  for (qsizetype i = 0; same && i < before.size(); ++i) {
    const auto& [text, x] = labels[static_cast<std::size_t>(i)];
    same = before[i] == text && axis->endValue(text) == x;
  }
  if (same) return;
  axis->blockSignals(true);
  for (const QString& label : before) axis->remove(label);
  if (startValue) axis->setStartValue(*startValue);
  for (std::size_t i = 0; i + 1 < labels.size(); ++i)
    axis->append(labels[i].first, labels[i].second);
  if (labels.empty()) {
    // Nothing to label: one placeholder, taken away with the signal on.
    axis->append(QStringLiteral(" "), placeholderAt);
    axis->blockSignals(false);
    axis->remove(QStringLiteral(" "));
    return;
  }
  axis->blockSignals(false);
  axis->append(labels.back().first, labels.back().second);
}

void LabelFrames(QCategoryAxis* axis, std::span<const double> busTimes, XRange view,
                 int widthPixels, double plotWidth) {
  const double pixelsPerFrame = plotWidth > 0 ? plotWidth / view.Width() : 0;
  Labels labels;
  for (std::size_t index : LabelledFrames(busTimes, view, widthPixels)) {
    const auto frame = static_cast<double>(index + 1);
    // As on the time axis: no label the chart's edge would cut.
    if (labels.size() > 0 && (view.High - frame) * pixelsPerFrame < kHalfLabelPixels) continue;
    labels.emplace_back(BusTimeLabel(busTimes[index]), frame);
  }
  // The frames' categories start half a frame before the first.
  SetLabels(axis, labels, std::max(1.0, std::ceil(view.Low)), kFirstFrameStart);
}

void LabelTimes(QCategoryAxis* axis, XRange view, double plotWidth, const QString& name,
                bool sinceStart) {
  const double step = TimeStep(view.Width(), MaxTimeSteps(static_cast<int>(plotWidth)));
  // BusTime counts from zero; the margin before it gets no label.
  std::vector<double> ticks = TicksBetween(std::max(0.0, view.Low), view.High, step);
  DropTicksAtTheEdge(ticks, view, plotWidth);
  Labels labels;
  for (double t : ticks) {
    labels.emplace_back(sinceStart ? ElapsedTickLabel(t, view.High) : TimeTickLabel(t, step), t);
  }
  const QString title = sinceStart ? ElapsedAxisTitle(name, view.High) : TimeAxisTitle(step, name);
  if (axis->titleText() != title) axis->setTitleText(title);
  SetLabels(axis, labels, view.Low, ticks.empty() ? view.Low : ticks.front() - step);
}

void LabelFrameNumbers(QCategoryAxis* axis, XRange view, double plotWidth) {
  const double step =
      std::max(1.0, NiceStep(view.Width(), MaxTimeSteps(static_cast<int>(plotWidth))));
  std::vector<double> ticks = TicksBetween(std::max(1.0, view.Low), view.High, step);
  DropTicksAtTheEdge(ticks, view, plotWidth);
  Labels labels;
  for (double t : ticks) labels.emplace_back(QString::number(static_cast<qint64>(t)), t);
  SetLabels(axis, labels, view.Low, ticks.empty() ? view.Low : ticks.front() - step);
}

void LabelDateTimes(QCategoryAxis* axis, XRange view, double plotWidth) {
  const DateTimeStep step =
      DateTimeStepFor(view.Width(), MaxDateTimeSteps(static_cast<int>(plotWidth)));
  std::vector<double> ticks = DateTimeTicks(view.Low, view.High, step);
  DropTicksAtTheEdge(ticks, view, plotWidth);
  Labels labels;
  for (double t : ticks) labels.emplace_back(DateTimeTickLabel(t, step), t);
  const QString title = DateTimeAxisTitle(step);
  if (axis->titleText() != title) axis->setTitleText(title);
  // The category before the first tick starts a step earlier (months: their
  // shortest length).
  const double stepSeconds = step.Months > 0 ? step.Months * 28 * 86400.0 : step.Seconds;
  SetLabels(axis, labels, view.Low, ticks.empty() ? view.Low : ticks.front() - stepSeconds);
}

void SetYRange(QValueAxis* axis, double low, double high) {
  // At most about seven steps, as the fitted ranges have. The axis lays out
  // a tick per step at once: a wider range never meets the narrower step.
  constexpr int kMaxSteps = 7;
  const double step = NiceStep(high - low, kMaxSteps);
  const bool coarser = step > axis->tickInterval();
  if (coarser) axis->setTickInterval(step);
  if (axis->min() != low || axis->max() != high) axis->setRange(low, high);
  if (!coarser && axis->tickInterval() != step) axis->setTickInterval(step);
  if (axis->tickType() != QValueAxis::TicksDynamic) axis->setTickType(QValueAxis::TicksDynamic);
}

}  // namespace kestrovan::ui::chart_axes
