#pragma once

#include <QString>
#include <span>

#include "ui/export/chart_formats.h"
#include "ui/program_state.h"

class QWidget;

namespace kestrovan::ui {

class ChannelChart;
class Platform;

// The chart as a picture after a Save dialog that offers `formats`: the
// chosen name's suffix picks one (the first when it names none), and a name
// without a suffix gets the format's. A file that cannot be written is named
// in a warning; a cancelled dialog writes nothing. Returns the path written,
// or "".
QString ExportChart(QWidget* parent, Platform& platform, const ProgramState& state,
                    ChannelChart& chart, std::span<const ChartFormat> formats);

// The chart as a picture on the clipboard.
void CopyChart(ChannelChart& chart);

}  // namespace kestrovan::ui
