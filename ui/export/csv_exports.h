#pragma once

#include <QString>
#include <vector>

#include "ui/document/program_state.h"

class QWidget;

namespace kestrovan::ui {

class Platform;

// The CSV files the window saves, each after a Save dialog; a cancelled
// dialog writes nothing. Each returns the path written, or "".

// File > Export Frames as CSV: the frames in the window, as the batch
// decoder's --csv writes them. When the window holds as many frames as it
// keeps, the dialog's title says that the file holds those and that
// kestrovan-decode --csv writes every frame of the log.
QString ExportFramesCsv(QWidget* parent, Platform& platform, const ProgramState& state);

// The channels in the chart, one column each, for the frames in the window.
QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, const ProgramState& state,
                               const std::vector<int>& channels);

}  // namespace kestrovan::ui
