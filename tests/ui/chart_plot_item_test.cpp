// The chart draws its lines with its own item, and they must look exactly as
// a Qt Charts line series of the same pen would: the window's pixels stay as
// they were when the lines were series.
#include "ui/chart/chart_plot_item.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <vector>

#include "ui/chart/chart_series.h"
#include "ui/chart/chart_style.h"

namespace kestrovan::ui::testing {
namespace {

// A chart of one line series on two value axes, and the item beside it.
class PlotItemTest : public ::testing::Test {
 protected:
  PlotItemTest() : chart(new QChart()), view(chart) {
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(420, 300);
    chart->legend()->hide();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Ranges whose ends fall between pixels, as a zoomed view's do.
    x->setRange(0.37, 10.61);
    y->setRange(-1.3, 7.9);
    series = chart_series::CreateLine(QStringLiteral("V"), chart_style::ChannelColour(1), {});
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    item = new ChartPlotItem(chart);
    view.show();
    QApplication::processEvents();
  }

  // The view as the series draws `lines` (one series after another, as the
  // chart's lines of one channel were).
  QImage AsSeries(const std::vector<QList<QPointF>>& lines, bool pointsShown) {
    std::vector<QLineSeries*> made;
    for (const QList<QPointF>& points : lines) {
      QLineSeries* line =
          chart_series::CreateLine(QStringLiteral("V"), chart_style::ChannelColour(1), points);
      line->setPointsVisible(pointsShown);
      chart->addSeries(line);
      line->attachAxis(x);
      line->attachAxis(y);
      made.push_back(line);
    }
    QApplication::processEvents();
    QImage image = view.grab().toImage();
    for (QLineSeries* line : made) {
      chart->removeSeries(line);
      delete line;
    }
    return image;
  }
  // The view as the item draws them with the empty series' pen.
  QImage AsItem(const std::vector<QList<QPointF>>& lines, bool pointsShown) {
    item->SetChannels({{series->pen(), series->markerSize(), x, y}});
    item->SetPlotArea(chart->plotArea());
    item->SetLines({lines}, pointsShown);
    QApplication::processEvents();
    QImage image = view.grab().toImage();
    item->SetLines({}, false);
    return image;
  }

  QChart* chart;
  QChartView view;
  QValueAxis* x = new QValueAxis();
  QValueAxis* y = new QValueAxis();
  QLineSeries* series = nullptr;
  ChartPlotItem* item = nullptr;
};

TEST_F(PlotItemTest, DrawsTheSamePixelsAsALineSeries) {
  struct Case {
    const char* Name;
    std::vector<QList<QPointF>> Lines;
    bool PointsShown;
  };
  const std::vector<Case> cases = {
      {"a line within the plot", {{{1, 2}, {2, 5.5}, {3, 0.25}, {7.5, 3}}}, false},
      {"its points", {{{1, 2}, {2, 5.5}, {3, 0.25}, {7.5, 3}}}, true},
      // Beyond every edge: clipped to the plot area as the series is.
      {"running out of the plot",
       {{{-4, 2}, {0.37, 7.9}, {5, -9}, {10.61, -1.3}, {14, 12}}},
       false},
      {"points on and beyond the edges", {{{0.37, 3}, {0.5, 7.9}, {10.61, -1.3}, {11, 1}}}, true},
      {"two passes", {{{1, 1}, {2, 2}, {3, 1.5}}, {{6, 4}, {6.5, 4.25}, {9, 7}}}, true},
      {"a single point", {{{4, 4}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage expected = AsSeries(c.Lines, c.PointsShown);
    const QImage drawn = AsItem(c.Lines, c.PointsShown);
    ASSERT_EQ(drawn.size(), expected.size());
    int differing = 0;
    for (int py = 0; py < drawn.height(); ++py) {
      for (int px = 0; px < drawn.width(); ++px)
        differing += drawn.pixel(px, py) != expected.pixel(px, py);
    }
    EXPECT_EQ(differing, 0);
    // And the item drew something: the picture is not the empty chart's.
    EXPECT_NE(drawn, view.grab().toImage());
  }
}

TEST_F(PlotItemTest, MarksAChannelWhereItsValuesStand) {
  std::vector<std::size_t> marked;
  std::vector<QPointF> at;
  item->SetChannelMarks([&](QPainter&, std::size_t channel, const PixelMapping& mapping) {
    marked.push_back(channel);
    at.push_back(mapping.PixelOf(5, 3));
  });
  AsItem({{{1, 1}, {9, 2}}}, false);
  // Once a paint, for the one channel.
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(std::count(marked.begin(), marked.end(), 0u), std::ssize(marked));
  // Where the chart maps the value, in the item's pixels.
  const QPointF expected =
      chart->mapToPosition(QPointF(5, 3), series) - chart->plotArea().topLeft();
  EXPECT_NEAR(at[0].x(), expected.x(), 1e-9);
  EXPECT_NEAR(at[0].y(), expected.y(), 1e-9);
  // An axis that spans nothing maps nothing: nothing is drawn or marked.
  y->setRange(2, 2);
  marked.clear();
  AsItem({{{1, 1}, {9, 2}}}, false);
  EXPECT_TRUE(marked.empty());
}

}  // namespace
}  // namespace kestrovan::ui::testing
