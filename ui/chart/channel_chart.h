#pragma once

#include <QBrush>
#include <QString>
#include <memory>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_gestures.h"
#include "ui/chart/chart_overlay.h"
#include "ui/chart/chart_style.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/chart_viewport.h"

QT_BEGIN_NAMESPACE
class QAction;
class QCategoryAxis;
class QLineSeries;
class QMenu;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// The chart of up to kMaxChannels channels (one per colour of the style
// table) over all frames of the log. By default the frames stand evenly
// spaced along x, labelled with their BusTime; "time to scale" puts them at
// their BusTime instead, so the gaps between passes show.
// Rows without a value get no point; frames that are not whole get hollow
// points. Points are drawn once they stand a few pixels apart. The mouse
// zooms and pans (ChartGestures); y always fits what is visible unless a box
// zoom chose it. A vertical marker stands at the frame the window shows, and
// a click on a point asks for its frame.
class ChannelChart : public ChartView, private ChartGestureTarget {
  Q_OBJECT
 public:
  static constexpr int kMaxChannels = static_cast<int>(chart_style::kChannelColours.size());

  explicit ChannelChart(QWidget* parent = nullptr);
  ~ChannelChart() override;

  // The decimal separator of the axes and statistics ("." until set).
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // Up to kMaxChannels channels over the same frames. The zoom stays when the
  // frames are the same as before (another channel of the same log).
  void PlotChannels(std::vector<ChartChannel> channels);

  // Time to scale: BusTime seconds along x.
  void SetTimeToScale(bool on);
  QAction* TimeToScaleAction() const { return timeToScaleAction_; }
  // "Show Whole Log": the whole log again.
  QAction* ShowWholeLogAction() const { return showWholeLogAction_; }

  // The whole log again.
  void ResetView();

  // The vertical marker at frame n (0: none).
  void SetMarkedFrame(int frame);

  // The menu a right click or the menu key opens (none until set).
  void SetContextMenu(QMenu* menu) { menu_ = menu; }

  // While the returned guard lives, the chart shows its data alone, for a
  // picture: no marker, read-out or zoom box.
  [[nodiscard]] ChartOverlay::HiddenForExport OverlayHiddenForExport() override;

 signals:
  // A click on a point: the frame it belongs to.
  void FrameChosen(int frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // What the gestures ask of the chart.
  bool HasPlot() const override { return !channels_.empty(); }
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

  void Clear();
  void Build();
  void BuildXAxis();
  QValueAxis* YAxisSlot(std::size_t slot);
  void ShowAxesInUse();
  double XOf(const ChartRow& row) const;
  // The viewport with the plot area's pixels as they stand.
  ChartViewport& Viewport();
  void ApplyView();
  void FitY();
  void ShowPointsWhenApart();
  void UpdateMarker();
  void UpdateLegend();
  // The rows of the first channel: the frames along x.
  const std::vector<ChartRow>& Rows() const;
  QPointF ValueOf(const ChartPoint& point) const;
  // Where a point is drawn, in the view's pixels.
  QPointF PixelOf(const ChartPoint& point) const;
  QString ReadoutFor(int channel, int row, bool explain) const;

  char decimalSeparator_ = '.';
  std::vector<ChartChannel> channels_;
  std::vector<std::vector<QLineSeries*>> lines_;
  std::vector<QValueAxis*> yAxisOfChannel_;
  std::vector<QValueAxis*> yAxes_;  // those in use, one per unit
  std::vector<QValueAxis*> yPool_;  // every y axis made so far: left, then right
  QBrush defaultTitleBrush_;
  QCategoryAxis* xAxis_ = nullptr;
  QCategoryAxis* timeAxis_ = nullptr;
  bool timeToScale_ = false;
  ChartViewport viewport_;
  bool yFixed_ = false;  // a box zoom chose y; the next zoom or pan fits it again
  int markedFrame_ = 0;
  bool readoutExplains_ = false;

  std::unique_ptr<ChartOverlay> overlay_;

  QMenu* menu_ = nullptr;
  QAction* timeToScaleAction_ = nullptr;
  QAction* showWholeLogAction_ = nullptr;
};

}  // namespace kestrovan::ui
