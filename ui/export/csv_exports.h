#pragma once

#include <QString>
#include <vector>

#include "ui/document/shown_document.h"

class QWidget;

namespace kestrovan::ui {

class Platform;

// The CSV files the window saves, each after a Save dialog; a cancelled
// dialog writes nothing. Each returns the path written, or "".

// File > Export Frames as CSV: the shown document's frames, as the batch
// decoder's --csv writes them. When the window holds as many frames of a log
// as it keeps, the dialog's title says that the file holds those and that
// kestrovan-decode --csv writes every frame of the log. A long export shows
// how far it is, with Cancel (nothing written then).
QString ExportFramesCsv(QWidget* parent, Platform& platform, ShownDocument& shown);

// The channels in the chart, one column each, for the shown document's frames.
QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, ShownDocument& shown,
                               const std::vector<int>& channels);

// The chart's Export Frames in View as CSV: the frames `numbers` (ascending,
// those of the zoomed range) as the batch decoder's --csv writes them.
QString ExportFramesInViewCsv(QWidget* parent, Platform& platform, ShownDocument& shown,
                              const std::vector<int>& numbers);

}  // namespace kestrovan::ui
