#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <Qt>

#include "ui/chart/chart_readout.h"

QT_BEGIN_NAMESPACE
class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

namespace kestrovan::ui {

// What the gestures ask of the chart. Positions are in the chart's
// coordinates unless named otherwise.
class ChartGestureTarget {
 public:
  virtual bool HasPlot() const = 0;
  virtual QPointF ChartPosition(const QPointF& viewPos) const = 0;
  virtual QPoint GlobalPosition(const QPointF& viewPos) const = 0;
  virtual QRectF PlotArea() const = 0;
  // The point drawn within reach of `viewPos`, or none.
  virtual ChartPoint PointAt(const QPointF& viewPos) const = 0;

  virtual void ZoomAtPixel(double x, double notches) = 0;
  virtual void PanByPixels(double dx) = 0;
  // Shows the x range of `box`, and its y range too when `alsoY`.
  virtual void ZoomToBox(const QRectF& box, bool alsoY) = 0;
  virtual void ShowWholeLog() = 0;

  virtual ChartPoint ReadoutShown() const = 0;
  // Whether the read-out shown says where its value comes from.
  virtual bool ReadoutExplains() const = 0;
  virtual void ShowReadout(const ChartPoint& point, bool explain) = 0;
  virtual void HideReadout() = 0;
  virtual void ShowZoomBox(const QRectF& box) = 0;
  virtual void HideZoomBox() = 0;
  virtual void ChoosePoint(const ChartPoint& point) = 0;
  virtual void OpenMenu(const QPoint& globalPos) = 0;

 protected:
  ~ChartGestureTarget() = default;
};

// Turns the mouse and keys on the chart into its operations: the wheel
// zooms around the pointer, a drag pans, a Shift+drag or right-drag zooms to
// a box, a double-click or Escape shows the whole log, a click on a point
// chooses its frame, a right click opens the menu, and resting on a point
// shows its read-out (the chart's tooltip then stays away); with Shift held
// the read-out also says where the value comes from. Each handler returns
// whether it took the event.
class ChartGestures {
 public:
  explicit ChartGestures(ChartGestureTarget& target) : target_(target) {}

  bool Press(QMouseEvent* event);
  bool Move(QMouseEvent* event);
  bool Release(QMouseEvent* event);
  bool DoubleClick(QMouseEvent* event);
  bool Wheel(QWheelEvent* event);
  bool Key(QKeyEvent* event);
  // Shift pressed or let go while the read-out shows.
  bool KeyRelease(QKeyEvent* event);
  void Leave();
  bool ContextMenu(QContextMenuEvent* event);
  bool ToolTip(QEvent* event);

 private:
  enum class Drag { None, Pan, Box };

  ChartGestureTarget& target_;
  Drag drag_ = Drag::None;
  QPointF pressPos_;
  QPointF lastPos_;
  bool moved_ = false;
  QRectF box_;  // the zoom box as last shown
  Qt::MouseButton pressButton_ = Qt::NoButton;
};

}  // namespace kestrovan::ui
