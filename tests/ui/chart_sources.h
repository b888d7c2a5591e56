#pragma once

// The chart fed straight from synthetic sources, without a window: a mission
// archive (frames with receive times, labelled by number) and a log (frames
// with BusTimes only, labelled by them), and a fixture that moves the pointer
// and wheel over the chart as a user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chart_probe.h"
#include "ui/chart/channel_chart.h"

namespace kestrovan::ui::testing {

using Column = std::vector<std::optional<double>>;

// 2026-12-01 10:00:00 UTC.
inline const double kStart = static_cast<double>(
    QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch());

// Frames in their order with their receive times and BusTimes, and the
// channels' columns; as an archive or as a log (no receive times, frames
// labelled by BusTime) hands them to the chart.
struct Mission {
  Column Received;
  Column BusTimes;
  std::vector<Column> Values;
  bool Log = false;

  std::shared_ptr<const ChartFrames> Frames() const {
    auto frames = std::make_shared<ChartFrames>();
    frames->BusTimes = ColumnOf(BusTimes);
    if (!Log) frames->ReceiveTimes = ColumnOf(Received);
    frames->Labels = Log ? FrameLabels::BusTimes : FrameLabels::Numbers;
    return frames;
  }
  std::shared_ptr<const ChartColumn> Channel(std::size_t i, QString name = QStringLiteral("Solar"),
                                             QString unit = QStringLiteral("mA")) const {
    auto column = std::make_shared<ChartColumn>();
    column->Channel = static_cast<int>(i);
    column->Name = std::move(name);
    column->Unit = std::move(unit);
    column->Values = ColumnOf(Values[i]);
    return column;
  }
  ChartInput Input(std::vector<std::shared_ptr<const ChartColumn>> channels) const {
    return {Frames(), std::move(channels), {}, {}};
  }
};

// Two passes three hours apart, frames 4 s apart: frames 1..150 and
// 151..280; frames 281..300 have no receive time. BusTime counts on, but
// goes back to 50 at frame 200 (an on-board reset).
inline Mission TwoPasses() {
  Mission m;
  m.Values.resize(2);
  for (int n = 1; n <= 300; ++n) {
    if (n <= 150) {
      m.Received.push_back(kStart + (n - 1) * 4);
    } else if (n <= 280) {
      m.Received.push_back(kStart + 3 * 3600 + (n - 151) * 4);
    } else {
      m.Received.push_back(std::nullopt);
    }
    m.BusTimes.push_back(n < 200 ? 1000 + n * 4 : 50 + (n - 200) * 4);
    m.Values[0].push_back(20 + 10 * std::sin(n / 10.0));
    // A rotating channel: every third frame.
    m.Values[1].push_back(n % 3 == 0 ? std::optional<double>(n) : std::nullopt);
  }
  return m;
}

// `frames` frames in passes of `perPass` frames 2 s apart, `gap` seconds
// between passes, values from `value`; received from `start` on (and BusTime
// as far on from 0 as `start` is from kStart).
inline Mission Passes(int frames, int perPass, double gap,
                      const std::function<std::optional<double>(int)>& value,
                      double start = kStart) {
  Mission m;
  m.Values.resize(1);
  for (int n = 1; n <= frames; ++n) {
    const int pass = (n - 1) / perPass;
    const int inPass = (n - 1) % perPass;
    m.Received.push_back(start + pass * (gap + perPass * 2.0) + inPass * 2.0);
    m.BusTimes.push_back(start - kStart + pass * (gap + perPass * 2.0) + inPass * 2.0);
    m.Values[0].push_back(value(n));
  }
  return m;
}

// The chart shown, and what a user does to it.
class ChartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.resize(900, 420);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  }
  void Plot(const Mission& m, std::vector<std::shared_ptr<const ChartColumn>> channels) {
    chart.Plot(m.Input(std::move(channels)));
    QApplication::processEvents();
  }
  ChartProbe Probe() { return ChartProbe(&chart); }
  QCategoryAxis* XAxis() {
    for (QAbstractAxis* axis : chart.chart()->axes(Qt::Horizontal))
      if (axis->isVisible()) return qobject_cast<QCategoryAxis*>(axis);
    return nullptr;
  }
  XRange View() { return {XAxis()->min(), XAxis()->max()}; }
  QAction* Action(const char* name) { return chart.findChild<QAction*>(QLatin1String(name)); }
  // The pixel columns of the plot over the view, as the chart decimates.
  DecimationView Columns() {
    return {View().Low, View().High, static_cast<int>(chart.chart()->plotArea().width())};
  }
  QPoint PixelOf(QPointF value, int channel = 0) {
    return Probe().PixelOf(value, channel).toPoint();
  }
  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, chart.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.viewport(), &wheel);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(chart.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(chart.viewport(), from + (to - from) * step / 4);
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, Qt::NoModifier, to);
  }
  QPoint Centre() { return chart.chart()->plotArea().center().toPoint(); }
  // The lines drawn for a channel; the chart keeps lines it does not need
  // now, empty.
  std::vector<ChartProbe::DrawnLine> DrawnLines(int channel = 0) {
    std::vector<ChartProbe::DrawnLine> lines = Probe().LinesOf(channel);
    std::erase_if(lines, [](const ChartProbe::DrawnLine& line) { return line.count() == 0; });
    return lines;
  }
  // Every segment the chart draws for a channel.
  std::vector<QLineF> Segments(int channel = 0) {
    std::vector<QLineF> segments;
    for (const ChartProbe::DrawnLine& line : Probe().LinesOf(channel)) {
      const QList<QPointF> points = line.points();
      for (qsizetype i = 1; i < points.size(); ++i) segments.emplace_back(points[i - 1], points[i]);
    }
    return segments;
  }

  ChannelChart chart;
};

}  // namespace kestrovan::ui::testing
