#include "ui/export/csv_exports.h"

#include "ui/export/export_file.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

}  // namespace

QString ExportFramesCsv(QWidget* parent, Platform& platform, ShownDocument& shown) {
  const QString path =
      platform.ChooseSaveFile(parent, shown.ExportFramesDialogTitle(),
                              shown.ExportPath(QStringLiteral("-frames.csv")), kCsvFilter, nullptr);
  if (path.isEmpty()) return QString();
  // No bytes: the document could not read its frames and has said why; a
  // file already there is kept.
  const QByteArray csv = shown.FramesCsv();
  if (csv.isEmpty()) return QString();
  return WriteExport(parent, platform, ExportFramesTitle(), path, csv);
}

QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, ShownDocument& shown,
                               const std::vector<int>& channels) {
  const QString title = ExportShownChannelsTitle();
  const QString path = platform.ChooseSaveFile(
      parent, title, shown.ExportPath(QStringLiteral("-channels.csv")), kCsvFilter, nullptr);
  if (path.isEmpty()) return QString();
  const QByteArray csv = shown.ShownChannelsCsv(channels);
  if (csv.isEmpty()) return QString();
  return WriteExport(parent, platform, title, path, csv);
}

}  // namespace kestrovan::ui
