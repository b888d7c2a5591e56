#pragma once

#include <QBrush>
#include <QString>
#include <QtCharts/QChartView>
#include <memory>
#include <utility>
#include <vector>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_gestures.h"
#include "ui/chart/chart_overlay.h"
#include "ui/chart/chart_style.h"
#include "ui/chart/chart_viewport.h"

QT_BEGIN_NAMESPACE
class QAction;
class QCategoryAxis;
class QLineSeries;
class QMenu;
class QScatterSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// The chart of up to four channels over all frames of the log. By default the
// frames stand evenly spaced along x, labelled with their BusTime; "time to
// scale" puts them at their BusTime instead, so the gaps between passes show.
// Rows without a value get no point; frames that are not whole get hollow
// points. Points are drawn once they stand a few pixels apart. The mouse
// zooms and pans (ChartGestures); y always fits what is visible unless a box
// zoom chose it. A vertical marker stands at the frame the window shows, and
// a click on a point asks for its frame.
class ChannelChart : public QChartView, private ChartGestureTarget {
  Q_OBJECT
 public:
  static constexpr int kMaxChannels = static_cast<int>(chart_style::kChannelColours.size());

  explicit ChannelChart(QWidget* parent = nullptr);
  ~ChannelChart() override;

  // The decimal separator of the axes and statistics ("." until set).
  void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

  // One channel, named only by its unit.
  void Plot(std::vector<ChartRow> rows, const QString& unit);
  // Up to kMaxChannels channels over the same frames. The zoom stays when the
  // frames are the same as before (another channel of the same log).
  void PlotChannels(std::vector<ChartChannel> channels);

  const std::vector<ChartChannel>& Channels() const { return channels_; }
  // The rows of the first channel.
  const std::vector<ChartRow>& Rows() const;
  // The line of the first channel (its first pass on the time scale).
  QLineSeries* Series() const;
  // The lines of channel i, one per pass on the time scale.
  std::vector<QLineSeries*> LinesOf(int channel) const;
  // The hollow points of channel i (frames that are not whole), or null.
  QScatterSeries* HollowPointsOf(int channel) const;
  // Frames along x (null on the time scale).
  QCategoryAxis* XAxis() const;
  // BusTime along x (null unless on the time scale).
  QValueAxis* TimeAxis() const;
  // The y axis of the first channel, and of channel i.
  QValueAxis* YAxis() const;
  QValueAxis* YAxisOf(int channel) const;
  // The statistics line of channel i, as the chart shows it.
  QString StatisticsText(int channel) const;

  // The read-out for the point of the first channel nearest to x (a frame
  // number along the evenly spaced axis).
  QString ReadoutAt(double x) const;
  // The read-out in view while the pointer rests on a point, or "".
  QString ShownReadout() const;

  // Time to scale: BusTime seconds along x.
  void SetTimeToScale(bool on);
  bool TimeToScale() const { return timeToScale_; }
  QAction* TimeToScaleAction() const { return timeToScaleAction_; }
  // "Show Whole Log": the whole log again.
  QAction* ShowWholeLogAction() const { return showWholeLogAction_; }

  // The x range in view, in x units (frame number or BusTime).
  std::pair<double, double> ViewRange() const;
  std::pair<double, double> FullRange() const;
  // Zooms by `factor` (< 1 zooms in) around x value `centre`.
  void ZoomAround(double centre, double factor);
  // Moves the view by a number of pixels (positive: to earlier frames).
  void PanByPixels(double dx) override;
  // The whole log again.
  void ResetView();

  // The vertical marker at frame n (0: none).
  void SetMarkedFrame(int frame);
  int MarkedFrame() const { return markedFrame_; }
  // The marker's x in the view's pixels, or -1 when it is out of view.
  double MarkerPixelX() const;
  // Where the point of row `row` of channel `channel` is drawn, in the view's
  // pixels (for tests and the read-out).
  QPointF PointPixel(int channel, int row) const;

  // The menu a right click or the menu key opens (none until set).
  void SetContextMenu(QMenu* menu) { menu_ = menu; }
  QMenu* ContextMenu() const { return menu_; }

  // While the returned guard lives, the chart shows its data alone, for a
  // picture: no marker, read-out or zoom box.
  [[nodiscard]] ChartOverlay::HiddenForExport OverlayHiddenForExport();

 signals:
  // A click on a point: the frame it belongs to.
  void FrameChosen(int frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // What the gestures ask of the chart.
  bool HasPlot() const override { return !channels_.empty(); }
  QPointF ChartPosition(const QPointF& viewPos) const override;
  QPoint GlobalPosition(const QPointF& viewPos) const override;
  QRectF PlotArea() const override;
  ChartPoint PointAt(const QPointF& viewPos) const override;
  void ZoomAtPixel(double x, double notches) override;
  void ZoomToBox(const QRectF& box, bool alsoY) override;
  void ShowWholeLog() override { ResetView(); }
  ChartPoint ReadoutShown() const override;
  void ShowReadout(const ChartPoint& point) override;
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
  void RelabelCategories();
  void UpdateMarker();
  void UpdateLegend();
  QPointF ValueOf(const ChartPoint& point) const;
  QString ReadoutFor(int channel, int row) const;

  char decimalSeparator_ = '.';
  std::vector<ChartChannel> channels_;
  std::vector<std::vector<QLineSeries*>> lines_;
  std::vector<QScatterSeries*> hollow_;
  std::vector<QValueAxis*> yAxisOfChannel_;
  std::vector<QValueAxis*> yAxes_;  // those in use, one per unit
  std::vector<QValueAxis*> yPool_;  // every y axis made so far: left, then right
  QBrush defaultTitleBrush_;
  QCategoryAxis* xAxis_ = nullptr;
  QValueAxis* timeAxis_ = nullptr;
  bool timeToScale_ = false;
  ChartViewport viewport_;
  bool yFixed_ = false;  // a box zoom chose y; the next zoom or pan fits it again
  int markedFrame_ = 0;

  std::unique_ptr<ChartOverlay> overlay_;
  ChartGestures gestures_;

  QMenu* menu_ = nullptr;
  QAction* timeToScaleAction_ = nullptr;
  QAction* showWholeLogAction_ = nullptr;
};

}  // namespace kestrovan::ui
