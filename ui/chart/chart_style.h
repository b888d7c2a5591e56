#pragma once

#include <QColor>
#include <QRgb>
#include <array>

// The look of the chart in one place: its colours and sizes.
namespace kestrovan::ui::chart_style {

// One colour per channel in plotting order; the first is the chart's usual
// blue. The chart shows as many channels as there are colours here.
inline constexpr std::array<QRgb, 4> kChannelColours = {
    qRgb(0x20, 0x9F, 0xDF), qRgb(0xE0, 0x6C, 0x1B), qRgb(0x2E, 0x8B, 0x3A), qRgb(0x8E, 0x44, 0xAD)};
inline QColor ChannelColour(std::size_t i) {
  return QColor(kChannelColours.at(i));
}

// One colour per pass when passes are compared: the channels' colours first,
// then six more that stay apart from them and from each other. Passes are
// compared as many at a time as there are colours here.
inline constexpr std::array<QRgb, 10> kPassColours = {
    qRgb(0x20, 0x9F, 0xDF), qRgb(0xE0, 0x6C, 0x1B), qRgb(0x2E, 0x8B, 0x3A), qRgb(0x8E, 0x44, 0xAD),
    qRgb(0xC0, 0x1E, 0x3C), qRgb(0x6B, 0x4E, 0x2E), qRgb(0xD6, 0x4F, 0xA8), qRgb(0x70, 0x70, 0x70),
    qRgb(0xA8, 0xA0, 0x10), qRgb(0x10, 0xA8, 0xA0)};
inline QColor PassColour(std::size_t i) {
  return QColor(kPassColours.at(i));
}
// The lines of the second, third and fourth channel of a comparison: the
// pass's colour, dashed, dotted, dash-dotted.
inline constexpr std::array<Qt::PenStyle, 4> kChannelStrokes = {Qt::SolidLine, Qt::DashLine,
                                                                Qt::DotLine, Qt::DashDotLine};

// The legend of a comparison of several channels shows each channel's stroke
// once, in a grey that belongs to no pass.
inline constexpr QRgb kLegendStrokeColour = qRgb(0x40, 0x40, 0x40);

// Points of the lines (shown once they stand apart), and the hollow points of
// frames that are not whole: white inside, the channel's colour around.
inline constexpr int kPointSize = 5;
inline constexpr int kHollowPointSize = 7;
inline constexpr QRgb kHollowFill = qRgb(0xFF, 0xFF, 0xFF);

// The chart's margin around the plot; the legend adds a line per channel on top.
inline constexpr int kMargin = 4;

// The overlay stands above the series: marker, zoom box, read-out.
inline constexpr double kOverlayZ = 100;
inline constexpr QRgb kMarkerColour = qRgb(0xC0, 0x00, 0x00);
inline constexpr QRgb kZoomBoxEdge = qRgb(0x40, 0x40, 0x40);
inline constexpr QRgb kZoomBoxFill = qRgba(0x20, 0x9F, 0xDF, 0x30);
inline constexpr QRgb kReadoutEdge = qRgb(0x80, 0x80, 0x80);
inline constexpr QRgb kReadoutFill = qRgb(0xFF, 0xFF, 0xE1);

}  // namespace kestrovan::ui::chart_style
