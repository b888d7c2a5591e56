#include "ui/export/chart_formats.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <array>

#include "ui/chart/channel_chart.h"

namespace kestrovan::ui {

namespace {

QByteArray RenderPng(ChannelChart& chart) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  ChartImage(chart).save(&buffer, "PNG");
  return data;
}

QByteArray RenderSvg(ChannelChart& chart) {
  // Qt Charts' axis labels do not reach the SVG paint engine (Qt 6.4 draws
  // none of them), so the SVG holds the chart as a picture, at twice the
  // screen's resolution to stay sharp when scaled.
  QImage picture(chart.size() * 2, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::white);
  {
    const auto hidden = chart.OverlayHiddenForExport();
    QPainter painter(&picture);
    chart.render(&painter);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(chart.size());
  generator.setViewBox(chart.rect());
  generator.setTitle(QStringLiteral("Kestrovan-1 telemetry chart"));
  {
    QPainter painter(&generator);
    painter.drawImage(QRectF(chart.rect()), picture);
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

QImage ChartImage(ChannelChart& chart) {
  const auto hidden = chart.OverlayHiddenForExport();
  return chart.grab().toImage();
}

}  // namespace kestrovan::ui
