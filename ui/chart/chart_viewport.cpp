#include "ui/chart/chart_viewport.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/chart/chart_ticks.h"

namespace kestrovan::ui {

namespace {

// Room per BusTime label along the x axis, so that labels never overlap.
constexpr int kPixelsPerLabel = 72;
constexpr double kMinPixelsPerPoint = 4;

}  // namespace

double XOf(const ChartRow& row, bool timeToScale) {
  return timeToScale ? row.BusTime : row.Frame;
}

XRange FullRangeOf(const std::vector<ChartRow>& rows, bool timeToScale) {
  if (rows.empty()) return {0, 1};
  if (!timeToScale) return {0.5, static_cast<double>(rows.size()) + 0.5};
  double low = rows.front().BusTime;
  double high = low;
  for (const ChartRow& row : rows) {
    low = std::min(low, row.BusTime);
    high = std::max(high, row.BusTime);
  }
  const double pad = std::max(1.0, (high - low) * 0.01);
  return {low - pad, high + pad};
}

void ChartViewport::SetLimits(XRange full, double minWidth) {
  full_ = full;
  minWidth_ = minWidth;
  ShowWholeLog();
}

void ChartViewport::Grow(XRange full) {
  const XRange before = view_;
  const bool whole = ShowsWholeLog();
  // A view moved to the end stands there up to rounding.
  const bool atEnd = before.High >= full_.High - full_.Width() * 1e-9;
  full_ = full;
  if (whole) {
    ShowWholeLog();
  } else if (atEnd) {
    SetView(full.High - before.Width(), full.High);
  } else {
    SetView(before.Low, before.High);
  }
}

void ChartViewport::SetPlotPixels(double left, double width) {
  plotLeft_ = left;
  plotWidth_ = width;
}

void ChartViewport::SetView(double low, double high) {
  const double fullWidth = full_.Width();
  const double width = std::clamp(high - low, std::min(fullWidth, minWidth_), fullWidth);
  if (width >= fullWidth) {
    view_ = full_;  // exactly, so that the whole log is known as such
    return;
  }
  const double centre = (low + high) / 2;
  low = centre - width / 2;
  if (low < full_.Low) low = full_.Low;
  if (low + width > full_.High) low = full_.High - width;
  view_ = {low, low + width};
}

void ChartViewport::ZoomAround(double centre, double factor) {
  SetView(centre - (centre - view_.Low) * factor, centre + (view_.High - centre) * factor);
}

void ChartViewport::ZoomAtPixel(double px, double notches) {
  const double centre = std::clamp(XAtPixel(px), view_.Low, view_.High);
  ZoomAround(centre, std::pow(kZoomPerNotch, notches));
}

void ChartViewport::PanByPixels(double dx) {
  if (plotWidth_ <= 0) return;
  const double shift = -dx * view_.Width() / plotWidth_;
  SetView(view_.Low + shift, view_.High + shift);
}

void ChartViewport::ZoomToPixels(double left, double right) {
  const double low = XAtPixel(left);
  const double high = XAtPixel(right);
  SetView(low, high);
}

double ChartViewport::PixelOf(double x) const {
  return plotLeft_ + (x - view_.Low) / view_.Width() * plotWidth_;
}

double ChartViewport::XAtPixel(double px) const {
  if (plotWidth_ <= 0) return view_.Low;
  return view_.Low + (px - plotLeft_) / plotWidth_ * view_.Width();
}

NiceRange NiceRangeOf(double low, double high) {
  constexpr int kSteps = 5;
  const double rough = (high - low) / kSteps;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= rough) break;
  }
  NiceRange nice{std::floor(low / step) * step, std::ceil(high / step) * step, 0};
  nice.Ticks = static_cast<int>(std::lround((nice.High - nice.Low) / step)) + 1;
  return nice;
}

NiceRange FitValues(const std::vector<const std::vector<ChartRow>*>& channels, XRange view,
                    bool timeToScale) {
  double low = 0;
  double high = 0;
  bool any = false;
  // First the values in view; when none is, every value of the axis.
  for (int pass = 0; pass < 2 && !any; ++pass) {
    for (const std::vector<ChartRow>* rows : channels) {
      for (const ChartRow& row : *rows) {
        if (!row.Value) continue;
        if (pass == 0 && !view.Contains(XOf(row, timeToScale))) continue;
        low = any ? std::min(low, *row.Value) : *row.Value;
        high = any ? std::max(high, *row.Value) : *row.Value;
        any = true;
      }
    }
  }
  if (!any) {
    low = 0;
    high = 1;
  } else if (low == high) {
    low -= 1;
    high += 1;
  }
  return NiceRangeOf(low, high);
}

std::vector<std::size_t> LabelledRows(const std::vector<ChartRow>& rows, XRange view,
                                      int widthPixels) {
  const int count = static_cast<int>(rows.size());
  const int first = std::max(1, static_cast<int>(std::ceil(view.Low)));
  const int last = std::min(count, static_cast<int>(std::floor(view.High)));
  const int maxLabels = std::max(1, widthPixels / kPixelsPerLabel);
  const int inView = std::max(1, last - first + 1);
  // Round frame numbers (every 1, 2, 5, 10, 20, 50 ... frames), so that a
  // label stays on its frame at every zoom.
  const int step = std::max(1, static_cast<int>(std::lround(NiceStep(inView, maxLabels))));
  std::vector<std::size_t> labelled;
  std::set<QString> used;
  const auto label = [&](int frame) {
    const auto row = static_cast<std::size_t>(frame - 1);
    if (used.insert(rows[row].Label).second) labelled.push_back(row);
  };
  for (int frame = (first + step - 1) / step * step; frame <= last; frame += step) label(frame);
  // Too narrow for a round frame in view: the first one still tells where the view is.
  if (labelled.empty() && first <= last) label(first);
  return labelled;
}

bool PointsStandApart(const std::vector<ChartRow>& rows, XRange view, bool timeToScale,
                      double plotWidth) {
  if (view.Width() <= 0) return false;
  // The closest two neighbours in view decide: to scale, the frames of a
  // pass stand seconds apart however wide the gaps between passes are.
  const double pixelsPerX = plotWidth / view.Width();
  if (!timeToScale) return pixelsPerX >= kMinPixelsPerPoint;
  std::vector<double> xs;
  for (const ChartRow& row : rows) {
    if (view.Contains(row.BusTime)) xs.push_back(row.BusTime);
  }
  std::sort(xs.begin(), xs.end());
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if ((xs[i] - xs[i - 1]) * pixelsPerX < kMinPixelsPerPoint) return false;
  }
  return true;
}

}  // namespace kestrovan::ui
