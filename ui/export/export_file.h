#pragma once

#include <QByteArray>
#include <QString>

#include "ui/document/program_state.h"

class QWidget;

namespace kestrovan::ui {

class Platform;

// The name the Save dialog proposes: beside the log, named after it
// ("pass.txt" and "-frames.csv" give "pass-frames.csv"), or in the working
// folder before any log.
QString SuggestedExportPath(const ProgramState& state, const QString& tail);

// Writes `data` to `path`, replacing what was there. A file that cannot be
// written is named in a warning with the reason. Returns the path written,
// or "".
QString WriteExport(QWidget* parent, Platform& platform, const QString& title, const QString& path,
                    const QByteArray& data);

}  // namespace kestrovan::ui
