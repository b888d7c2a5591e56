#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ui/chart/chart_data.h"

namespace kestrovan::ui {

// A stretch of x: frame numbers on the evenly spaced axis, BusTime seconds on
// the time scale.
struct XRange {
  double Low = 0;
  double High = 1;
  double Width() const { return High - Low; }
  bool Contains(double x) const { return x >= Low && x <= High; }
  bool operator==(const XRange&) const = default;
};

// Where a row stands along x: its frame number, or its BusTime to scale.
double XOf(const ChartRow& row, bool timeToScale);

// The whole log along x: half a frame beyond the first and last frame, or
// the BusTimes with a margin of 1 % (at least a second).
XRange FullRangeOf(const std::vector<ChartRow>& rows, bool timeToScale);
// The same for frames at `x` along any axis: evenly spaced, half a frame
// beyond the first and last; else the x values with a margin of 1 % (at
// least a second).
XRange FullRangeOf(std::span<const double> x, bool evenlySpaced);

// The narrowest view: a few frames, or a few tens of seconds.
inline constexpr double kMinRowsInView = 3;
inline constexpr double kMinSecondsInView = 20;
// One wheel notch (120 eighths of a degree) shows this share of the range.
inline constexpr double kZoomPerNotch = 0.8;

// The x range in view and its mapping to the plot area's pixels. Every change
// keeps the view inside the whole log and no narrower than its minimum; the
// chart draws whatever the viewport holds.
class ChartViewport {
 public:
  // The whole log and the narrowest view; shows the whole log.
  void SetLimits(XRange full, double minWidth);
  // The log grew to `full`: the view stays where it is, unless it showed the
  // end of the log; then it moves on with the end, as wide as it was (the
  // whole log stays whole).
  void Grow(XRange full);
  // Where the plot area stands along x in pixels.
  void SetPlotPixels(double left, double width);

  XRange Full() const { return full_; }
  XRange View() const { return view_; }
  bool ShowsWholeLog() const { return view_ == full_; }

  // Shows [low, high], clamped to the limits: at least the narrowest width
  // around the same centre, shifted back inside the whole log.
  void SetView(double low, double high);
  void ShowWholeLog() { SetView(full_.Low, full_.High); }
  // Zooms by `factor` (< 1 zooms in) around x value `centre`, which keeps its pixel.
  void ZoomAround(double centre, double factor);
  // Zooms by wheel notches around the pixel `px` (positive notches zoom in).
  void ZoomAtPixel(double px, double notches);
  // Moves the view by a number of pixels (positive: to earlier frames).
  void PanByPixels(double dx);
  // Shows the x values between two pixels of the plot area.
  void ZoomToPixels(double left, double right);

  double PixelOf(double x) const;
  double XAtPixel(double px) const;

 private:
  XRange full_;
  double minWidth_ = 0;
  XRange view_;
  double plotLeft_ = 0;
  double plotWidth_ = 0;
};

// A value range widened to round numbers, with its number of ticks: 1, 2 or 5
// times a power of ten between ticks, four to eight steps in all.
struct NiceRange {
  double Low = 0;
  double High = 1;
  int Ticks = 2;
  bool operator==(const NiceRange&) const = default;
};
NiceRange NiceRangeOf(double low, double high);

// The y range of one axis: the values in view of the channels on it, or all
// their values when none is in view, as a nice range. 0..1 without values; a
// single value stands in the middle of a range of two.
NiceRange FitValues(const std::vector<const std::vector<ChartRow>*>& channels, XRange view,
                    bool timeToScale);
// The same from the statistics of the channels on the axis, in view and over
// the whole source: the one rule of every y axis.
NiceRange FitStatistics(std::span<const ChartStatistics> inView,
                        std::span<const ChartStatistics> whole);

// The rows whose BusTime labels the evenly spaced axis: every step-th frame
// from frame 1, as many as `widthPixels` holds legibly; a label text that
// repeats is left out (the axis takes each text once).
std::vector<std::size_t> LabelledRows(const std::vector<ChartRow>& rows, XRange view,
                                      int widthPixels);
// The same for frames 1..N with these BusTimes (indices of the frames).
std::vector<std::size_t> LabelledFrames(std::span<const double> busTimes, XRange view,
                                        int widthPixels);
// A frame's BusTime as the frame axis labels it.
QString BusTimeLabel(double busTime);

// Dots a pixel or two apart only smear the line: points are drawn once the
// closest two rows in view stand a few pixels apart (neighbouring frames
// along the frame axis, the closest BusTimes to scale).
bool PointsStandApart(const std::vector<ChartRow>& rows, XRange view, bool timeToScale,
                      double plotWidth);
// The same for frames at `x` (in any order) along any axis; evenly spaced,
// neighbouring frames stand one x apart.
bool PointsStandApart(std::span<const double> x, XRange view, bool evenlySpaced, double plotWidth);

}  // namespace kestrovan::ui
