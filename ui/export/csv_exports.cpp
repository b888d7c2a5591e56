#include "ui/export/csv_exports.h"

#include "report/csv.h"
#include "ui/export/export_file.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

QByteArray FromString(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ExportFramesCsv(QWidget* parent, Platform& platform, const ProgramState& state) {
  const QString title = ExportFramesTitle();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  // The window keeps the first frames of a long log only; the dialog says
  // so before anyone takes the file for the whole log.
  const QString dialogTitle = t.FrameCount < kestrovan::kMaxFrames
                                  ? title
                                  : ExportFramesOfFullStoreTitle(kestrovan::kMaxFrames);
  const QString path = platform.ChooseSaveFile(
      parent, dialogTitle, SuggestedExportPath(state, QStringLiteral("-frames.csv")), kCsvFilter,
      nullptr);
  if (path.isEmpty()) return QString();
  return WriteExport(parent, platform, title, path,
                     FromString(kestrovan::CsvOfFrames(t.Channels, t.StoredFrames())));
}

QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, const ProgramState& state,
                               const std::vector<int>& channels) {
  const QString title = ExportShownChannelsTitle();
  const QString path = platform.ChooseSaveFile(
      parent, title, SuggestedExportPath(state, QStringLiteral("-channels.csv")), kCsvFilter,
      nullptr);
  if (path.isEmpty()) return QString();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  return WriteExport(parent, platform, title, path,
                     FromString(kestrovan::CsvOfChannels(t.Channels, t.StoredFrames(), channels)));
}

}  // namespace kestrovan::ui
