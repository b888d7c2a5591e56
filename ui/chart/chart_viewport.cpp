#include "ui/chart/chart_viewport.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "report/number_format.h"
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
  std::vector<double> x;
  x.reserve(rows.size());
  for (const ChartRow& row : rows) x.push_back(XOf(row, timeToScale));
  return FullRangeOf(x, !timeToScale);
}

XRange FullRangeOf(std::span<const double> x, bool evenlySpaced) {
  if (x.empty()) return {0, 1};
  if (evenlySpaced) return {0.5, static_cast<double>(x.size()) + 0.5};
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  const double pad = std::max(1.0, (*high - *low) * 0.01);
  return {*low - pad, *high + pad};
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
  std::vector<ChartStatistics> inView;
  std::vector<ChartStatistics> whole;
  for (const std::vector<ChartRow>* rows : channels) {
    std::vector<ChartRow> shown;
    for (const ChartRow& row : *rows) {
      if (view.Contains(XOf(row, timeToScale))) shown.push_back(row);
    }
    inView.push_back(StatisticsOf(shown));
    whole.push_back(StatisticsOf(*rows));
  }
  return FitStatistics(inView, whole);
}

NiceRange FitStatistics(std::span<const ChartStatistics> inView,
                        std::span<const ChartStatistics> whole) {
  // First the values in view; when none is, every value of the axis.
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

std::vector<std::size_t> LabelledRows(const std::vector<ChartRow>& rows, XRange view,
                                      int widthPixels) {
  std::vector<double> busTimes;
  busTimes.reserve(rows.size());
  for (const ChartRow& row : rows) busTimes.push_back(row.BusTime);
  return LabelledFrames(busTimes, view, widthPixels);
}

QString BusTimeLabel(double busTime) {
  return QString::fromStdString(kestrovan::FormatGeneral(busTime, '.'));
}

std::vector<std::size_t> LabelledFrames(std::span<const double> busTimes, XRange view,
                                        int widthPixels) {
  const int count = static_cast<int>(busTimes.size());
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
    const auto index = static_cast<std::size_t>(frame - 1);
    if (used.insert(BusTimeLabel(busTimes[index])).second) labelled.push_back(index);
  };
  for (int frame = (first + step - 1) / step * step; frame <= last; frame += step) label(frame);
  // Too narrow for a round frame in view: the first one still tells where the view is.
  if (labelled.empty() && first <= last) label(first);
  return labelled;
}

bool PointsStandApart(const std::vector<ChartRow>& rows, XRange view, bool timeToScale,
                      double plotWidth) {
  std::vector<double> x;
  x.reserve(rows.size());
  for (const ChartRow& row : rows) x.push_back(XOf(row, timeToScale));
  return PointsStandApart(x, view, !timeToScale, plotWidth);
}

bool PointsStandApart(std::span<const double> x, XRange view, bool evenlySpaced, double plotWidth) {
  if (view.Width() <= 0) return false;
  // The closest two neighbours in view decide: to scale, the frames of a
  // pass stand seconds apart however wide the gaps between passes are.
  const double pixelsPerX = plotWidth / view.Width();
  if (evenlySpaced) return pixelsPerX >= kMinPixelsPerPoint;
  // More frames in view than the plot holds points this far apart: some
  // two stand closer, whatever their order (and no sort of a million).
  const auto most = static_cast<std::size_t>(std::max(0.0, plotWidth / kMinPixelsPerPoint)) + 1;
  std::vector<double> xs;
  for (double at : x) {
    if (!view.Contains(at)) continue;
    if (xs.size() == most) return false;
    xs.push_back(at);
  }
  std::sort(xs.begin(), xs.end());
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if ((xs[i] - xs[i - 1]) * pixelsPerX < kMinPixelsPerPoint) return false;
  }
  return true;
}

}  // namespace kestrovan::ui
