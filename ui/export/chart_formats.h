#pragma once

#include <QByteArray>
#include <QImage>
#include <span>

namespace kestrovan::ui {

class ChartView;

// A picture format the chart is saved in: how the Save dialog offers it and
// how its bytes are made. The chart's "Save Chart as ..." entries and the
// filters of File > Export Chart come from this one table.
struct ChartFormat {
  const char* Caption;  // "PNG": in "Save Chart as PNG..."
  const char* Filter;   // "PNG Images (*.png)"
  const char* Suffix;   // "png", also of the entry's objectName "SaveChartPng"
  QByteArray (*Render)(ChartView& chart);
};

// In the order the dialog offers them; the first is written when the chosen
// name has no known suffix.
std::span<const ChartFormat> ChartFormats();

// The chart alone as the screen shows it, without the marker, the read-out
// or a zoom box.
QImage ChartImage(ChartView& chart);

}  // namespace kestrovan::ui
