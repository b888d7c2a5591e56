#include "ui/chart/beyond_level_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovan::ui {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A stretch of pixel rows, Top above (less than) Bottom.
struct Rows {
  double Top = 0;
  double Bottom = 0;
};

}  // namespace

BeyondLevelPoints::BeyondLevelPoints(std::vector<BeyondPoint> points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const BeyondPoint& a, const BeyondPoint& b) { return a.At.x() < b.At.x(); });
  points_.reserve(points.size());
  for (const BeyondPoint& p : points) points_.push_back(p.At);

  // The smallest summaries from the points, each larger one from the
  // summaries of the next size down.
  const Extent none{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
  constexpr std::size_t kLast = kSummarySizes.size() - 1;
  summaries_[kLast].assign(points.size() / kSummarySizes[kLast], none);
  for (std::size_t i = 0; i < summaries_[kLast].size() * kSummarySizes[kLast]; ++i) {
    Extent& e = summaries_[kLast][i / kSummarySizes[kLast]];
    const auto side = static_cast<std::size_t>(points[i].Side);
    e.Low[side] = std::min(e.Low[side], points[i].At.y());
    e.High[side] = std::max(e.High[side], points[i].At.y());
  }
  for (std::size_t s = kLast; s-- > 0;) {
    const std::size_t parts = kSummarySizes[s] / kSummarySizes[s + 1];
    summaries_[s].assign(points.size() / kSummarySizes[s], none);
    for (std::size_t k = 0; k < summaries_[s].size() * parts; ++k) {
      Extent& e = summaries_[s][k / parts];
      const Extent& part = summaries_[s + 1][k];
      for (std::size_t side = 0; side < 3; ++side) {
        e.Low[side] = std::min(e.Low[side], part.Low[side]);
        e.High[side] = std::max(e.High[side], part.High[side]);
      }
    }
  }
}

std::span<const QPointF> BeyondLevelPoints::In(XRange view) const {
  const auto low = std::lower_bound(points_.begin(), points_.end(), view.Low,
                                    [](const QPointF& p, double x) { return p.x() < x; });
  const auto high = std::upper_bound(low, points_.end(), view.High,
                                     [](double x, const QPointF& p) { return x < p.x(); });
  return {low, high};
}

std::vector<BeyondMark> BeyondLevelPoints::MarksIn(const PixelMapping& mapping,
                                                   double radius) const {
  std::vector<BeyondMark> marks;
  const std::span<const QPointF> inView = In(mapping.X);
  if (inView.empty()) return marks;
  const auto begin = static_cast<std::size_t>(inView.data() - points_.data());
  const std::size_t end = begin + inView.size();
  // As PixelMapping::PixelOf places them, worked out here for the many
  // points and summaries of a paint.
  const double xSpan = mapping.X.Width();
  const double ySpan = mapping.YHigh - mapping.YLow;
  const auto pixelX = [&](double x) {
    return mapping.Left + (x - mapping.X.Low) / xSpan * mapping.Width;
  };
  const auto row = [&](double y) {
    return mapping.Bottom -
           (ySpan > 0 ? (y - mapping.YLow) / ySpan * mapping.Height : mapping.Height / 2);
  };
  const auto columnOf = [&](std::size_t i) { return std::floor(pixelX(points_[i].x())); };

  std::vector<Rows> rows;
  for (std::size_t i = begin; i < end;) {
    const double columnX = pixelX(points_[i].x());
    const double column = std::floor(columnX);
    // The column's points: those whose pixel is still in it (x ascends),
    // found in steps that double, as most columns hold a few.
    std::size_t inside = i;  // the last point known in the column
    std::size_t step = 1;
    while (inside + step < end && columnOf(inside + step) == column) {
      inside += step;
      step *= 2;
    }
    const auto next = std::partition_point(
        points_.begin() + static_cast<std::ptrdiff_t>(inside + 1),
        points_.begin() + static_cast<std::ptrdiff_t>(std::min(inside + step, end)),
        [&](const QPointF& p) { return std::floor(pixelX(p.x())) == column; });
    const auto columnEnd = static_cast<std::size_t>(next - points_.begin());

    // The column's points as the largest whole summaries that fit in it,
    // and the points left over at its ends one by one.
    rows.clear();
    for (std::size_t j = i; j < columnEnd;) {
      bool summarised = false;
      for (std::size_t s = 0; s < kSummarySizes.size() && !summarised; ++s) {
        const std::size_t size = kSummarySizes[s];
        if (j % size != 0 || j + size > columnEnd) continue;
        const Extent& e = summaries_[s][j / size];
        for (std::size_t side = 0; side < 3; ++side) {
          if (e.Low[side] <= e.High[side]) rows.push_back({row(e.High[side]), row(e.Low[side])});
        }
        j += size;
        summarised = true;
      }
      if (!summarised) {
        const double at = row(points_[j].y());
        rows.push_back({at, at});
        ++j;
      }
    }

    // Stretches less than a mark apart are one stroke.
    std::sort(rows.begin(), rows.end(), [](const Rows& a, const Rows& b) { return a.Top < b.Top; });
    Rows stroke = rows.front();
    for (std::size_t k = 1; k <= rows.size(); ++k) {
      if (k < rows.size() && rows[k].Top - stroke.Bottom <= 2 * radius) {
        stroke.Bottom = std::max(stroke.Bottom, rows[k].Bottom);
        continue;
      }
      marks.push_back({columnX, stroke.Top, stroke.Bottom});
      if (k < rows.size()) stroke = rows[k];
    }
    i = columnEnd;
  }
  return marks;
}

}  // namespace kestrovan::ui
