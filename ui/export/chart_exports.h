#pragma once

#include <QString>
#include <span>

#include "ui/document/shown_document.h"
#include "ui/export/chart_formats.h"

class QWidget;

namespace kestrovan::ui {

class ChartView;
class Platform;

// The chart as a picture after a Save dialog that offers `formats`, its
// name proposed beside the shown file ("mission-chart.png"): a
// suffix of one of them in the chosen name picks that format; otherwise the
// file type chosen in the dialog does, and its suffix is added to the name
// ("mychart" with "SVG Images" writes mychart.svg; "notes.v2" becomes
// notes.v2.png with "PNG Images"). A file that cannot be written is named
// in a warning; a cancelled dialog writes nothing. Returns the path written,
// or "".
QString ExportChart(QWidget* parent, Platform& platform, const ShownDocument& shown,
                    ChartView& chart, std::span<const ChartFormat> formats);

// The chart as a picture on the clipboard.
void CopyChart(ChartView& chart);

}  // namespace kestrovan::ui
