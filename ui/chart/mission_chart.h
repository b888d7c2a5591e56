#pragma once

#include <QList>
#include <memory>
#include <vector>

#include "ui/chart/chart_gestures.h"
#include "ui/chart/chart_overlay.h"
#include "ui/chart/chart_style.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_viewport.h"
#include "ui/chart/mission_chart_data.h"
#include "ui/chart/mission_series.h"

QT_BEGIN_NAMESPACE
class QAction;
class QActionGroup;
class QCategoryAxis;
class QLineSeries;
class QMenu;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// The chart of up to kMaxChannels channels over a mission archive: 10^5 to
// 10^6 frames along archive order, receive time (UTC) or BusTime. What is in
// view is decimated to the plot's pixel columns (each column's first, lowest,
// highest and last value), so the drawn shape is exact at screen resolution
// and a zoom step reads some ten thousand block summaries, not a million
// values; zoomed in far enough, the points themselves are drawn. A line
// breaks where the axis says a pass ends. Gestures, the marker, the read-out
// and the legend (statistics over the frames in view) work as on a log.
class MissionChart : public ChartView, private ChartGestureTarget {
  Q_OBJECT
 public:
  static constexpr int kMaxChannels = static_cast<int>(chart_style::kChannelColours.size());

  explicit MissionChart(QWidget* parent = nullptr);
  ~MissionChart() override;

  // The decimal separator of the axes, statistics and read-out ("." until set).
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // What a plot is to the one before: a new archive (the whole archive in
  // view, on receive time when its frames have one, else in archive order),
  // another channel of the same frames (the view stays), or the same archive
  // grown at its end (the view stays, or moves on with the end it showed).
  enum class Change { NewFrames, SameFrames, Grew };
  void Plot(std::vector<MissionChannel> channels, const MissionFrames& frames, Change change);

  // What stands along x; the whole archive shows on it.
  void SetAxis(MissionAxis axis);
  MissionAxis Axis() const { return axis_; }
  // View menu: "Archive Order", "Receive Time (UTC)", "BusTime", exclusive.
  QList<QAction*> AxisActions() const;
  // "Show Whole Archive".
  QAction* ShowWholeAction() const { return showWholeAction_; }

  // The whole archive again.
  void ResetView();
  // The vertical marker at frame n (1-based; 0: none).
  void SetMarkedFrame(int frame);
  // The menu a right click or the menu key opens (none until set).
  void SetContextMenu(QMenu* menu) { menu_ = menu; }

  [[nodiscard]] ChartOverlay::HiddenForExport OverlayHiddenForExport() override;

 signals:
  // A click on a point: its frame (1-based).
  void FrameChosen(int frame);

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
  void PanByPixels(double dx) override;
  void ZoomToBox(const QRectF& box, bool alsoY) override;
  void ShowWholeLog() override { ResetView(); }
  ChartPoint ReadoutShown() const override;
  bool ReadoutExplains() const override { return false; }
  void ShowReadout(const ChartPoint& point, bool explain) override;
  void HideReadout() override;
  void ShowZoomBox(const QRectF& box) override;
  void HideZoomBox() override;
  void ChoosePoint(const ChartPoint& point) override;
  void OpenMenu(const QPoint& globalPos) override;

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

  char decimalSeparator_ = '.';
  MissionAxis axis_ = MissionAxis::FrameNumber;
  std::vector<MissionChannel> channels_;
  MissionFrames frames_;
  MissionPlacement placement_;
  std::vector<MissionLine> lines_;
  std::vector<ChartStatistics> inView_;  // per channel, over the view
  std::vector<ChartStatistics> whole_;   // per channel, over the archive

  ChartViewport viewport_;
  bool yFixed_ = false;  // a box zoom chose y; the next zoom or pan fits it again
  int markedFrame_ = 0;
  // What the lines were last drawn for.
  struct Drawn {
    unsigned Plot = 0;
    XRange View;
    int Columns = 0;
    bool operator==(const Drawn&) const = default;
  };
  unsigned plotNumber_ = 0;
  Drawn drawn_;

  MissionSeries series_;
  std::unique_ptr<ChartOverlay> overlay_;

  QMenu* menu_ = nullptr;
  QActionGroup* axisGroup_ = nullptr;
  QList<QAction*> axisActions_;  // in the order of MissionAxis
  QAction* showWholeAction_ = nullptr;
};

}  // namespace kestrovan::ui
