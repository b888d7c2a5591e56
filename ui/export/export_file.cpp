/*
 * Writes export bytes to disk, replacing what was there, and turns a failed write into a warning
 * that names the path and the reason.
 */
#include "ui/export/export_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "report/output_file.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

QString WriteExport(QWidget* parent, Platform& platform, const QString& title, const QString& path,
                    const QByteArray& data) {
  const kestrovan::FileResult error = kestrovan::WriteWholeFile(
      kestrovan::BytePath(QFile::encodeName(path).toStdString()),
      std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
      kestrovan::OutputFile::Mode::Replace);
  if (error) {
    platform.Warn(parent, title,
                  CannotWriteExportText(path, QString::fromLocal8Bit(error->Reason.c_str())));
    return QString();
  }
  return path;
}

}  // namespace kestrovan::ui
