#pragma once

#include <QPointF>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "limits/limit_set.h"
#include "ui/chart/chart_lines.h"
#include "ui/chart/chart_viewport.h"

namespace kestrovan::ui {

// One mark of a zoomed-out view's points beyond a level, in pixels: a stroke
// down pixel column X from row Top to row Bottom, or a dot at (X, Top) where
// the two are less than half a pixel apart.
struct BeyondMark {
  double X = 0;
  double Top = 0;
  double Bottom = 0;
  bool IsDot() const { return Bottom - Top < 0.5; }
  bool operator==(const BeyondMark&) const = default;
};

// A frame's point beyond one level of its channel's limits, and which side
// of them it lies on.
struct BeyondPoint {
  QPointF At;  // (x along the axis, value)
  kestrovan::Side Side = kestrovan::Side::High;
};

// The points of one plotted channel beyond one level (yellow alone, or red),
// sorted by x once per plot and limits, so that a view finds its own by
// binary search. A zoomed-out view of a long violation holds far more of
// them than the plot has pixel columns: the lowest and highest value on each
// side of every 8, 64 and 512 points are kept too, so that a column holding
// many points reads a few summaries and not every point, and a paint costs
// what the pixels ask, not what the frames in view are.
class BeyondLevelPoints {
 public:
  BeyondLevelPoints() = default;
  explicit BeyondLevelPoints(std::vector<BeyondPoint> points);

  std::size_t Size() const { return points_.size(); }
  // The points (x, value) whose x lies in `view`, ascending in x.
  std::span<const QPointF> In(XRange view) const;

  // The marks that cover the points in `mapping`'s view, pixel column by
  // pixel column (a column is a whole pixel of x; its marks stand at its
  // first point's x), top to bottom within each. Points of a column closer
  // than 2 * `radius` are one stroke. Where a column holds fewer points than
  // a summary, the marks cover exactly its points; a summary's points on one
  // side are one stretch from their lowest to their highest value (the line
  // itself runs through them there), never joining the low side to the high.
  std::vector<BeyondMark> MarksIn(const PixelMapping& mapping, double radius) const;

  // The sizes of the summaries, largest first: each a multiple of the next.
  static constexpr std::array<std::size_t, 3> kSummarySizes = {512, 64, 8};

 private:
  // The lowest and highest value of a summary's points on each side (Low
  // above High where it holds none on that side).
  struct Extent {
    std::array<double, 3> Low;
    std::array<double, 3> High;
  };
  std::vector<QPointF> points_;
  // Per size of kSummarySizes: summary k holds points [k * size, (k + 1) * size).
  std::array<std::vector<Extent>, kSummarySizes.size()> summaries_;
};

}  // namespace kestrovan::ui
