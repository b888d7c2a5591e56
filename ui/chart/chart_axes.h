#pragma once

#include <QString>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_viewport.h"

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui::chart_axes {

// The labels of an x axis, each at its x value, in order.
using Labels = std::vector<std::pair<QString, double>>;

// Puts `labels` on a category axis, changing nothing when they are already
// there. Every change of an axis lays the chart out again, so all changes
// but the last are made silently. Without labels, a placeholder at
// `placeholderAt` is added and taken away, for that one signal. A changed
// axis takes `startValue` when given.
void SetLabels(QCategoryAxis* axis, const Labels& labels, double placeholderAt,
               std::optional<double> startValue = std::nullopt);

// The frame axis over `view`: as many BusTime labels as `widthPixels` holds
// legibly, on round frame numbers; none so close to the right end of the
// plot area (`plotWidth` pixels) that the chart's edge would cut it.
void LabelFrames(QCategoryAxis* axis, std::span<const double> busTimes, XRange view,
                 int widthPixels, double plotWidth);

// The time-to-scale axis over `view`: days and clock time at round clock
// steps, and a title that says how they read and what they count (`name`).
void LabelTimes(QCategoryAxis* axis, XRange view, double plotWidth, const QString& name,
                bool sinceStart = false);

// The archive-order axis over `view`: frame numbers at round steps.
void LabelFrameNumbers(QCategoryAxis* axis, XRange view, double plotWidth);

// The receive-time axis over `view`: UTC dates and times at round steps of
// the calendar, and a title that says how they read.
void LabelDateTimes(QCategoryAxis* axis, XRange view, double plotWidth);

// Shows [low, high] on a y axis with its ticks on multiples of a round step.
void SetYRange(QValueAxis* axis, double low, double high);

}  // namespace kestrovan::ui::chart_axes
