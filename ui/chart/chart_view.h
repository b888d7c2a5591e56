#pragma once

#include <QtCharts/QChartView>
#include <memory>
#include <vector>

#include "ui/chart/chart_gestures.h"
#include "ui/chart/chart_overlay.h"

namespace kestrovan::ui {

// What the window needs of a chart view: the one chart (ChannelChart) shows a
// log or a mission archive alike. The mouse and keys
// reach the chart's gestures first (ChartGestures); a picture is taken of
// the view with its overlay hidden.
class ChartView : public QChartView {
 public:
  // The view owns the chart handed to it; a chart set later with setChart()
  // would leave the view's default chart behind, unowned.
  ChartView(QChart* chart, QWidget* parent);
  ~ChartView() override;

  // While the returned guard lives, the chart shows its data alone: no
  // marker, read-out or zoom box.
  [[nodiscard]] virtual ChartOverlay::HiddenForExport OverlayHiddenForExport() = 0;
  // The frames (1-based, in the document's order) drawn in the zoomed range.
  virtual std::vector<int> FramesInView() const = 0;

 protected:
  // The chart that the gestures act on: called by the derived chart once it
  // is built (it is the target itself).
  void TakeGestures(ChartGestureTarget& target);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  std::unique_ptr<ChartGestures> gestures_;
};

}  // namespace kestrovan::ui
