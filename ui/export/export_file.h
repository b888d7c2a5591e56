#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace kestrovan::ui {

class Platform;

// Writes `data` to `path`, replacing what was there. A file that cannot be
// written is named in a warning with the reason. Returns the path written,
// or "".
QString WriteExport(QWidget* parent, Platform& platform, const QString& title, const QString& path,
                    const QByteArray& data);

}  // namespace kestrovan::ui
