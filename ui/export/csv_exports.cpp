#include "ui/export/csv_exports.h"

#include "report/csv.h"
#include "ui/export/export_file.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

QByteArray FromString(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ExportFramesCsv(QWidget* parent, Platform& platform, const ProgramState& state) {
  const QString title = QStringLiteral("Export Frames as CSV");
  const QString path = platform.ChooseSaveFile(
      parent, title, SuggestedExportPath(state, QStringLiteral("-frames.csv")), kCsvFilter);
  if (path.isEmpty()) return QString();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  return WriteExport(parent, platform, title, path,
                     FromString(kestrovan::CsvOfFrames(t.Channels, t.StoredFrames())));
}

QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, const ProgramState& state,
                               const std::vector<int>& channels) {
  const QString title = QStringLiteral("Export Shown Channels as CSV");
  const QString path = platform.ChooseSaveFile(
      parent, title, SuggestedExportPath(state, QStringLiteral("-channels.csv")), kCsvFilter);
  if (path.isEmpty()) return QString();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  return WriteExport(parent, platform, title, path,
                     FromString(kestrovan::CsvOfChannels(t.Channels, t.StoredFrames(), channels)));
}

}  // namespace kestrovan::ui
