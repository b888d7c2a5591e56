#pragma once

#include <QGraphicsRectItem>
#include <QString>

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QChart;
class QGraphicsSimpleTextItem;
QT_END_NAMESPACE

namespace kestrovan::ui {

// Which point of the chart: a row of a plotted channel.
struct ChartPoint {
  int Channel = -1;
  int Row = -1;
  bool operator==(const ChartPoint&) const = default;
};

// The read-out of the point under the pointer: a small box with the point's
// text beside the point, above it when there is room, always inside the
// chart. It stands where the chart maps the point's value, so it follows
// the axes without pixel arithmetic of its own.
class ChartReadout : public QGraphicsRectItem {
 public:
  explicit ChartReadout(QChart* chart);

  void Show(const ChartPoint& point, const QString& text, const QPointF& value,
            QAbstractSeries* series, const QFont& font);
  void Hide();

  // The point shown, or none.
  ChartPoint Shown() const { return shown_; }
  QString Text() const;

 private:
  QChart* chart_;
  QGraphicsSimpleTextItem* text_;
  ChartPoint shown_;
};

}  // namespace kestrovan::ui
