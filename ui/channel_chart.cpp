#include "ui/channel_chart.h"

#include <QCursor>
#include <QLocale>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>

#include "report/number_format.h"

namespace kestrovan::ui {

namespace {

// Room per BusTime label along the x axis, so that labels never overlap.
constexpr int kPixelsPerLabel = 72;

}  // namespace

std::vector<ChartRow> ChartRowsFor(const kestrovan::TelemetryStore& store, int channel,
                                   char decimalSeparator) {
  std::vector<ChartRow> rows;
  rows.reserve(static_cast<std::size_t>(store.FrameCount));
  for (int n = 1; n <= store.FrameCount; ++n) {
    const kestrovan::FrameRecord& frame = store.Frames[static_cast<std::size_t>(n)];
    ChartRow row;
    row.Frame = n;
    row.Label = QString::number(frame.BusTime);
    if (frame.Carries(channel)) {
      const double value = frame.Values[static_cast<std::size_t>(channel)];
      row.Value = value;
      row.ValueText = QString::fromStdString(kestrovan::FormatGeneral(value, decimalSeparator));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The view owns the chart handed to its constructor; a chart set later with
// setChart() would leave the view's default chart behind, unowned.
ChannelChart::ChannelChart(QWidget* parent) : QChartView(new QChart(), parent) {
  setRenderHint(QPainter::Antialiasing);
  QChart* c = chart();
  c->legend()->hide();
  c->setBackgroundRoundness(0);
  c->setMargins(QMargins(4, 4, 4, 4));
  c->setLocalizeNumbers(true);
}

void ChannelChart::Clear() {
  QChart* c = chart();
  c->removeAllSeries();
  series_ = nullptr;
  for (QAbstractAxis* axis : c->axes()) {
    c->removeAxis(axis);
    delete axis;
  }
  xAxis_ = nullptr;
  yAxis_ = nullptr;
}

void ChannelChart::Plot(std::vector<ChartRow> rows, const QString& unit) {
  Clear();
  rows_ = std::move(rows);
  unit_ = unit;
  QChart* c = chart();
  // Axis numbers in the user's locale, without digit grouping.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  c->setLocale(locale);
  if (rows_.empty()) {
    c->setTitle(QStringLiteral("No frames to plot"));
    return;
  }
  c->setTitle(QString());

  series_ = new QLineSeries();
  series_->setPointsVisible(true);
  series_->setMarkerSize(5);
  double low = 0;
  double high = 0;
  bool any = false;
  for (const ChartRow& row : rows_) {
    if (!row.Value) continue;
    series_->append(row.Frame, *row.Value);
    low = any ? std::min(low, *row.Value) : *row.Value;
    high = any ? std::max(high, *row.Value) : *row.Value;
    any = true;
  }
  c->addSeries(series_);

  // Frames in log order along x; only every step-th frame gets its BusTime
  // label so the labels stay legible.
  xAxis_ = new QCategoryAxis();
  xAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  xAxis_->setStartValue(0.5);
  const int count = static_cast<int>(rows_.size());
  const int maxLabels = std::max(1, width() / kPixelsPerLabel);
  const int step = std::max(1, (count + maxLabels - 1) / maxLabels);
  std::set<QString> used;  // the axis accepts every label text once only
  for (int i = 0; i < count; i += step) {
    const ChartRow& row = rows_[static_cast<std::size_t>(i)];
    if (used.insert(row.Label).second) xAxis_->append(row.Label, row.Frame);
  }
  xAxis_->setRange(0.5, count + 0.5);
  xAxis_->setTitleText(QStringLiteral("BusTime [sec]"));
  c->addAxis(xAxis_, Qt::AlignBottom);
  series_->attachAxis(xAxis_);

  yAxis_ = new QValueAxis();
  if (!any) {
    low = 0;
    high = 1;
  } else if (low == high) {
    low -= 1;
    high += 1;
  }
  yAxis_->setRange(low, high);
  yAxis_->applyNiceNumbers();
  yAxis_->setTitleText(unit);
  yAxis_->setLabelFormat(QStringLiteral("%.6g"));
  c->addAxis(yAxis_, Qt::AlignLeft);
  series_->attachAxis(yAxis_);

  connect(series_, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
    if (!state) {
      QToolTip::hideText();
      return;
    }
    QToolTip::showText(QCursor::pos(), ReadoutAt(point.x()), this);
  });
}

QString ChannelChart::ReadoutAt(double x) const {
  // The nearest row that has a value.
  const ChartRow* best = nullptr;
  for (const ChartRow& row : rows_) {
    if (row.Value && (best == nullptr || std::abs(row.Frame - x) < std::abs(best->Frame - x))) {
      best = &row;
    }
  }
  if (best == nullptr) return QString();
  QString text = QStringLiteral("Frame #%1   BusTime %2 sec   %3")
                     .arg(best->Frame)
                     .arg(best->Label, best->ValueText);
  if (!unit_.isEmpty()) text += QLatin1Char(' ') + unit_;
  return text;
}

}  // namespace kestrovan::ui
