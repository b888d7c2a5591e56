#pragma once

#include <QString>
#include <QtCharts/QChartView>
#include <optional>
#include <vector>

#include "decoder/decoder.h"

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace kestrovan::ui {

// One row of the chart: one frame of the log, in log order.
struct ChartRow {
  int Frame = 0;                // frame number, 1..FrameCount
  QString Label;                // the frame's BusTime in seconds
  std::optional<double> Value;  // empty when the frame does not carry the channel
  QString ValueText;            // the value in its general form, for the read-out
};

// The rows of channel k over frames 1..FrameCount. A rotating channel is
// measured only in the frames of its mux slot; the other rows have no value.
std::vector<ChartRow> ChartRowsFor(const kestrovan::TelemetryStore& store, int channel,
                                   char decimalSeparator);

// The chart of one channel over all frames: a line with point markers, the
// frames along the x axis labelled with their BusTime, the y axis scaled to
// the values. Rows without a value get no point; the line joins the measured
// values on either side of them. Resting the pointer on the line shows the
// frame, its BusTime and its value.
class ChannelChart : public QChartView {
  Q_OBJECT
 public:
  explicit ChannelChart(QWidget* parent = nullptr);

  void Plot(std::vector<ChartRow> rows, const QString& unit);

  const std::vector<ChartRow>& Rows() const { return rows_; }
  QLineSeries* Series() const { return series_; }
  QCategoryAxis* XAxis() const { return xAxis_; }
  QValueAxis* YAxis() const { return yAxis_; }

  // The read-out for the point nearest to x (a frame number along the axis).
  QString ReadoutAt(double x) const;

 private:
  void Clear();

  std::vector<ChartRow> rows_;
  QString unit_;
  QLineSeries* series_ = nullptr;
  QCategoryAxis* xAxis_ = nullptr;
  QValueAxis* yAxis_ = nullptr;
};

}  // namespace kestrovan::ui
