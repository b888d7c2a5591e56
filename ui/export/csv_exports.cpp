/*
 * Writes the shown document's frames or chart channels as CSV after a Save dialog. The
 * whole-document exports hand an ExportProgress to the document as its ReadProgress, and write
 * only once the read finished uncancelled and gave bytes. The frames-in-view export reads its rows
 * in one call with no progress window. Every write goes through WriteExport, which warns when the
 * file cannot be written.
 */
#include "ui/export/csv_exports.h"

#include <algorithm>
#include <functional>

#include "ui/export/export_file.h"
#include "ui/export/export_progress.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

// Reads a long export under a progress dialog with Cancel. The file is
// written only once every frame was read: a cancelled export, or one whose
// document could not read its frames (it has said why), leaves no file and
// keeps one already there.
QString ExportWithProgress(
    QWidget* parent, Platform& platform, const QString& title, const QString& path,
    std::uint64_t frames,
    const std::function<QByteArray(const ShownDocument::ReadProgress&)>& read) {
  if (path.isEmpty()) return QString();
  QByteArray csv;
  {
    ExportProgress progress(parent, title, frames);
    // ExportProgress cannot be copied, so it reaches the reader wrapped by std::ref.
    csv = read(std::ref(progress));
    if (progress.Cancelled()) return QString();
  }
  if (csv.isEmpty()) return QString();
  return WriteExport(parent, platform, title, path, csv);
}

std::uint64_t FramesOf(const ShownDocument& shown) {
  // A negative frame count is clamped to 0, so the cast to unsigned cannot wrap into a huge
  // progress maximum; for example, -1 gives 0.
  return static_cast<std::uint64_t>(std::max(shown.FrameCount(), 0));
}

}  // namespace

QString ExportFramesCsv(QWidget* parent, Platform& platform, ShownDocument& shown) {
  const QString path =
      platform.ChooseSaveFile(parent, shown.ExportFramesDialogTitle(),
                              shown.ExportPath(QStringLiteral("-frames.csv")), kCsvFilter, nullptr);
  return ExportWithProgress(
      parent, platform, ExportFramesTitle(), path, FramesOf(shown),
      [&shown](const ShownDocument::ReadProgress& progress) { return shown.FramesCsv(progress); });
}

QString ExportShownChannelsCsv(QWidget* parent, Platform& platform, ShownDocument& shown,
                               const std::vector<int>& channels) {
  const QString title = ExportShownChannelsTitle();
  const QString path = platform.ChooseSaveFile(
      parent, title, shown.ExportPath(QStringLiteral("-channels.csv")), kCsvFilter, nullptr);
  return ExportWithProgress(parent, platform, title, path, FramesOf(shown),
                            [&shown, &channels](const ShownDocument::ReadProgress& progress) {
                              return shown.ShownChannelsCsv(channels, progress);
                            });
}

QString ExportFramesInViewCsv(QWidget* parent, Platform& platform, ShownDocument& shown,
                              const std::vector<int>& numbers) {
  const QString title = ExportFramesInViewTitle();
  const QString path = platform.ChooseSaveFile(
      parent, title, shown.ExportPath(QStringLiteral("-frames-in-view.csv")), kCsvFilter, nullptr);
  // This export does not pass through ExportWithProgress, so a cancelled dialog must be caught
  // here.
  if (path.isEmpty()) return QString();
  return WriteExport(parent, platform, title, path, shown.FramesCsvOf(numbers));
}

}  // namespace kestrovan::ui
