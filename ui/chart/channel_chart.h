#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_gestures.h"
#include "ui/chart/chart_limit_marks.h"
#include "ui/chart/chart_lines.h"
#include "ui/chart/chart_overlay.h"
#include "ui/chart/chart_plot_item.h"
#include "ui/chart/chart_series_pool.h"
#include "ui/chart/chart_source.h"
#include "ui/chart/chart_style.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_viewport.h"

QT_BEGIN_NAMESPACE
class QAction;
class QActionGroup;
class QMenu;
QT_END_NAMESPACE

namespace kestrovan::ui {

// The chart of up to kMaxChannels channels (one per colour of the style
// table) over the frames of whatever the window shows: a log's few hundred
// frames or a mission archive's 10^5 to 10^6 (ChartInput). Along x the
// frames evenly spaced in their order, their receive time (UTC) or their
// BusTime to scale; a line breaks where the axis says a pass ends. Whatever
// is in view, and no more, is drawn: values as they are while they are few,
// else decimated to the plot's pixel columns (each column's first, lowest,
// highest and last value), so the drawn shape is exact at screen resolution.
// Points are drawn once the frames stand a few pixels apart; frames that are
// not whole get hollow points. The mouse zooms and pans (ChartGestures); y
// always fits what is visible unless a box zoom chose it. The legend holds
// the statistics of a log's values, or of an archive's in view; a vertical
// marker stands at the frame the window shows, and a click on a point asks
// for its frame.
class ChannelChart : public ChartView, private ChartGestureTarget {
  Q_OBJECT
 public:
  static constexpr int kMaxChannels = static_cast<int>(chart_style::kChannelColours.size());

  explicit ChannelChart(QWidget* parent = nullptr);
  ~ChannelChart() override;

  // The decimal separator of the axes, statistics and read-out ("." until set).
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // Up to kMaxChannels channels over the frames. The view stays for the same
  // frames (another channel), moves on with the end it showed when frames
  // were added at the end, and shows everything for other frames (a new
  // source starts on its receive times when it has any). The same input
  // again changes nothing.
  void Plot(ChartInput input);

  // What stands along x; the whole source shows on it.
  void SetAxis(ChartAxis axis);
  ChartAxis Axis() const { return axis_; }
  // Time to scale: BusTime seconds along x, else the frames evenly spaced.
  void SetTimeToScale(bool on) { SetAxis(on ? ChartAxis::BusTime : ChartAxis::Frames); }

  // The entries of a log's frames (labelled by BusTime): "Time to Scale" and
  // "Show Whole Log"; of an archive's: "Archive Order", "Receive Time (UTC)",
  // "BusTime" (exclusive) and "Show Whole Archive". Those of the frames
  // shown are enabled.
  QAction* TimeToScaleAction() const { return timeToScaleAction_; }
  QAction* ShowWholeLogAction() const { return showWholeLogAction_; }
  QList<QAction*> AxisActions() const { return axisActions_; }
  QAction* ShowWholeAction() const { return showWholeAction_; }

  // Everything along x again.
  void ResetView();
  // Frames first..last (1-based) along x as it stands, with a little room on
  // either side (a pass chosen in the Passes window); nothing when neither is
  // on the axis.
  void ShowFrames(int first, int last);
  // The limits in force and how the frames stand against them (null: none;
  // the levels of the frames plotted next, or plotted now): each plotted
  // channel's limits are drawn as thin dashed lines, amber for yellow and
  // red for red, its frames beyond them as points of that colour, and the
  // legend counts those frames.
  void SetLimits(std::shared_ptr<const kestrovan::LimitSet> limits,
                 std::shared_ptr<const kestrovan::FrameLevels> levels);
  // The vertical marker at frame n (1-based; 0: none).
  void SetMarkedFrame(int frame);
  // Pans a view that does not hold frame n to it, at the same zoom, so that
  // its marker shows.
  void BringIntoView(int frame);
  // The menu a right click or the menu key opens (none until set).
  void SetContextMenu(QMenu* menu) { menu_ = menu; }

  // While the returned guard lives, the chart shows its data alone, for a
  // picture: no marker, read-out or zoom box.
  [[nodiscard]] ChartOverlay::HiddenForExport OverlayHiddenForExport() override;
  // The frames whose x lies in the view, whichever axis stands.
  std::vector<int> FramesInView() const override { return placement_.FramesIn(viewport_.View()); }

 signals:
  // A click on a point: its frame (1-based).
  void FrameChosen(int frame);
  // The same with the point's column (its place among the plotted ones).
  void PointChosen(int column, int frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the gestures ask of the chart.
  bool HasPlot() const override { return !lines_.empty(); }
  QPointF ChartPosition(const QPointF& viewPos) const override;
  QPoint GlobalPosition(const QPointF& viewPos) const override;
  QRectF PlotArea() const override;
  ChartPoint PointAt(const QPointF& viewPos) const override;
  void ZoomAtPixel(double x, double notches) override;
  // Moves the view by a number of pixels (positive: to earlier frames).
  void PanByPixels(double dx) override;
  void ZoomToBox(const QRectF& box, bool alsoY) override;
  void ShowWholeLog() override { ResetView(); }
  ChartPoint ReadoutShown() const override;
  bool ReadoutExplains() const override { return readoutExplains_; }
  void ShowReadout(const ChartPoint& point, bool explain) override;
  void HideReadout() override;
  void ShowZoomBox(const QRectF& box) override;
  void HideZoomBox() override;
  void ChoosePoint(const ChartPoint& point) override;
  void OpenMenu(const QPoint& globalPos) override;

  void MakeActions();
  // The input's channels that have a line.
  std::vector<std::shared_ptr<const ChartColumn>> PlottedColumns() const;
  // The entries that fit the frames shown on, the axis's checked.
  void ShowAxisInActions();
  // The frames placed along the axis and each channel's line, made again.
  void Prepare();
  // The viewport with the plot area's pixels as they stand.
  ChartViewport& Viewport();
  // Draws the view: axes, lines, y ranges, legend, marker; nothing when
  // nothing it depends on changed.
  void ApplyView();
  void LabelX();
  void FitY();
  void UpdateMarker();
  void UpdateLegend();
  QPointF ValueOf(const ChartPoint& point) const;
  const ChartFrames& Frames() const;

  char decimalSeparator_ = '.';
  ChartAxis axis_ = ChartAxis::Frames;
  ChartInput input_;
  ChartPlacement placement_;
  std::vector<ChartLine> lines_;
  std::vector<bool> notWhole_;           // per point of the placement; empty: all whole
  std::vector<ChartStatistics> inView_;  // per channel, over the view
  std::vector<ChartStatistics> whole_;   // per channel, over the source

  ChartViewport viewport_;
  bool yFixed_ = false;  // a box zoom chose y; the next zoom or pan fits it again
  int markedFrame_ = 0;
  bool readoutExplains_ = false;
  // What the lines were last drawn for.
  struct Drawn {
    unsigned Plot = 0;
    XRange View;
    int Columns = 0;
    bool operator==(const Drawn&) const = default;
  };
  unsigned plotNumber_ = 0;
  Drawn drawn_;

  ChartPlotItem* plot_;  // the chart's item: every channel's lines and points
  ChartLimitMarks limitMarks_;
  ChartSeriesPool series_;
  std::unique_ptr<ChartOverlay> overlay_;

  QMenu* menu_ = nullptr;
  QAction* timeToScaleAction_ = nullptr;
  QAction* showWholeLogAction_ = nullptr;
  QActionGroup* axisGroup_ = nullptr;
  QList<QAction*> axisActions_;  // the archive's, in the order of kArchiveAxes
  QAction* showWholeAction_ = nullptr;
};

}  // namespace kestrovan::ui
