#include "ui/document/shown_document.h"

#include <QDir>
#include <QFileInfo>

#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

QString ShownDocument::DisplayName() const {
  return QFileInfo(DisplayText(Path().Bytes())).fileName();
}

QString ShownDocument::ExportPath(const QString& tail) const {
  const QString shown = DisplayText(Path().Bytes());
  if (shown.isEmpty()) return QStringLiteral("kestrovan") + tail;
  const QFileInfo info(shown);
  return info.dir().filePath(info.completeBaseName() + tail);
}

}  // namespace kestrovan::ui
