#pragma once

#include <QString>
#include <vector>

#include "ui/program_state.h"

class QWidget;

namespace kestrovan::ui {

class ChannelChart;
class Platform;

// What the window saves, each after a Save dialog. A file that cannot be
// written is named in a warning with the reason; a cancelled dialog writes
// nothing. Each returns the path written, or "".

// File > Export Frames as CSV: the frames in the window, as the batch
// decoder's --csv writes them.
QString ExportFramesCsv(QWidget* parent, Platform& platform, const ProgramState& state);

// The channels in the chart, one column each, for the frames in the window.
QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, const ProgramState& state,
                               const std::vector<int>& channels);

// The chart as a PNG or SVG picture. `format` "png" or "svg" offers that one
// only; "" offers both and goes by the name's suffix (PNG without one).
QString ExportChart(QWidget* parent, Platform& platform, const ProgramState& state,
                    ChannelChart& chart, const QString& format);

// The chart as a picture on the clipboard.
void CopyChart(ChannelChart& chart);

}  // namespace kestrovan::ui
