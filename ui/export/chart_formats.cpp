#include "ui/export/chart_formats.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <array>

#include "ui/chart/chart_view.h"

namespace kestrovan::ui {

namespace {

QByteArray RenderPng(ChartView& chart) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  ChartImage(chart).save(&buffer, "PNG");
  return data;
}

QByteArray RenderSvg(ChartView& chart) {
  // A vector drawing of the chart as the screen shows it: the scene that the
  // view shows, mapped onto the drawing's whole area.
  const auto hidden = chart.OverlayHiddenForExport();
  const QRect area(QPoint(0, 0), chart.viewport()->size());
  const QRectF source = chart.mapToScene(area).boundingRect();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(area.size());
  generator.setViewBox(area);
  generator.setResolution(chart.logicalDpiX());
  generator.setTitle(QStringLiteral("Kestrovan-1 telemetry chart"));
  {
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    // Around the chart the view shows its own background, as in the PNG.
    QWidget* viewport = chart.viewport();
    painter.fillRect(area, viewport->palette().color(viewport->backgroundRole()));
    chart.scene()->render(&painter, QRectF(area), source, Qt::IgnoreAspectRatio);
  }
  return buffer.data();
}

constexpr std::array<ChartFormat, 2> kChartFormats = {{
    {"PNG", "PNG Images (*.png)", "png", RenderPng},
    {"SVG", "SVG Images (*.svg)", "svg", RenderSvg},
}};

}  // namespace

std::span<const ChartFormat> ChartFormats() {
  return kChartFormats;
}

QImage ChartImage(ChartView& chart) {
  const auto hidden = chart.OverlayHiddenForExport();
  return chart.grab().toImage();
}

}  // namespace kestrovan::ui
