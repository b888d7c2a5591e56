#include "ui/document/shown_document.h"

#include <QDir>
#include <QFileInfo>

#include "report/csv.h"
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

QByteArray ShownDocument::FramesCsvOf(const std::vector<int>& numbers) {
  std::string csv = kestrovan::CsvHeader(kestrovan::DefaultChannels());
  for (const int n : numbers) {
    if (n < 1 || n > FrameCount()) continue;
    const kestrovan::FrameReceipt receipt = Receipt(n);
    kestrovan::AppendCsvRow(csv, static_cast<std::uint64_t>(n), Frame(n), receipt);
  }
  return QByteArray::fromStdString(csv);
}

}  // namespace kestrovan::ui
