/*
 * Saves the window's frames, its chart channels or the chart picture to a file picked in a Save
 * dialog, and puts the chart on the clipboard. Each export first proposes a name with Suggested,
 * then asks the Platform for a path and returns "" when it comes back empty. Otherwise it builds
 * the bytes, either as CSV from the telemetry store's stored frames or as a chart rendering, and
 * hands them to Save. Save writes the whole file in one call and turns a failure into a warning
 * and an empty result.
 */
#include "ui/window_exports.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include "report/csv.h"
#include "report/output_file.h"
#include "ui/chart/channel_chart.h"
#include "ui/frame_view.h"
#include "ui/platform.h"

namespace kestrovan::ui {

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");
const QString kPngFilter = QStringLiteral("PNG Images (*.png)");
const QString kSvgFilter = QStringLiteral("SVG Images (*.svg)");

// The proposed name: beside the log, named after it ("pass.txt" gives
// "pass-frames.csv"), or in the working folder before any log.
QString Suggested(const ProgramState& state, const QString& tail) {
  // Empty before any log is selected, which sends the name to the working folder as "kestrovan"
  // plus the tail.
  const QString log = DisplayText(state.SelectedFile.Bytes());
  if (log.isEmpty()) return QStringLiteral("kestrovan") + tail;
  const QFileInfo info(log);
  // completeBaseName drops only the last suffix, so "pass.v2.txt" gives "pass.v2-frames.csv" in
  // the log's folder.
  return info.dir().filePath(info.completeBaseName() + tail);
}

// Writes `data` to the chosen path; a failure is named in a warning.
QString Save(QWidget* parent, Platform& platform, const QString& title, const QString& path,
             const QByteArray& data) {
  // encodeName turns the chosen path back into the system's bytes, the reverse of DisplayText;
  // Replace mode overwrites a file already there.
  const kestrovan::FileResult error = kestrovan::WriteWholeFile(
      kestrovan::BytePath(QFile::encodeName(path).toStdString()),
      std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
      kestrovan::OutputFile::Mode::Replace);
  if (error) {
    platform.Warn(parent, title,
                  QStringLiteral("%1 could not be written:\n\n%2")
                      .arg(path, QString::fromLocal8Bit(error->Reason.c_str())));
    // After the warning the caller gets "", the same result as a cancelled dialog.
    return QString();
  }
  return path;
}

QByteArray FromString(const std::string& text) {
  // The size is passed explicitly, so zero bytes inside the CSV text are kept.
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ExportFramesCsv(QWidget* parent, Platform& platform, const ProgramState& state) {
  const QString title = QStringLiteral("Export Frames as CSV");
  const QString path = platform.ChooseSaveFile(
      parent, title, Suggested(state, QStringLiteral("-frames.csv")), kCsvFilter);
  if (path.isEmpty()) return QString();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  return Save(parent, platform, title, path,
              FromString(kestrovan::CsvOfFrames(t.Channels, t.StoredFrames())));
}

QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, const ProgramState& state,
                               const std::vector<int>& channels) {
  const QString title = QStringLiteral("Export Shown Channels as CSV");
  const QString path = platform.ChooseSaveFile(
      parent, title, Suggested(state, QStringLiteral("-channels.csv")), kCsvFilter);
  if (path.isEmpty()) return QString();
  const kestrovan::TelemetryStore& t = state.Telemetry;
  return Save(parent, platform, title, path,
              FromString(kestrovan::CsvOfChannels(t.Channels, t.StoredFrames(), channels)));
}

QString ExportChart(QWidget* parent, Platform& platform, const ProgramState& state,
                    ChannelChart& chart, const QString& format) {
  const QString title = QStringLiteral("Export Chart");
  QString filters = kPngFilter + QStringLiteral(";;") + kSvgFilter;
  if (format == QLatin1String("png")) filters = kPngFilter;
  if (format == QLatin1String("svg")) filters = kSvgFilter;
  const QString suffix = format.isEmpty() ? QStringLiteral("png") : format;
  QString path = platform.ChooseSaveFile(
      parent, title, Suggested(state, QStringLiteral("-chart.") + suffix), filters);
  if (path.isEmpty()) return QString();
  QString kind = format;
  if (kind.isEmpty()) {
    // With no format given, the kind follows the chosen suffix in any case: "plot.SVG" gives SVG,
    // "plot" gives PNG.
    kind = QFileInfo(path).suffix().toLower() == QLatin1String("svg") ? QStringLiteral("svg")
                                                                      : QStringLiteral("png");
  }
  // Only a name with no suffix gets one, so "plot" is saved as "plot.png".
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kind;

  QByteArray data;
  if (kind == QLatin1String("svg")) {
    data = chart.RenderSvg();
  } else {
    // The PNG is encoded into memory through a buffer over data, so Save writes it just as it
    // writes the other exports.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    chart.RenderImage().save(&buffer, "PNG");
  }
  return Save(parent, platform, title, path, data);
}

void CopyChart(ChannelChart& chart) {
  // Uses the same rendering as the PNG export, placed on the system clipboard as an image.
  QGuiApplication::clipboard()->setImage(chart.RenderImage());
}

}  // namespace kestrovan::ui
