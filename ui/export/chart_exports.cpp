/*
 * Saves the chart as a picture after a Save dialog, or puts it on the clipboard. The format comes
 * from the suffix typed into the name, then from the file type chosen in the dialog, then from the
 * first format offered, and the bytes are written through WriteExport.
 */
#include "ui/export/chart_exports.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include "ui/export/export_file.h"
#include "ui/widgets/platform.h"

namespace kestrovan::ui {

QString ExportChart(QWidget* parent, Platform& platform, const ShownDocument& shown,
                    ChartView& chart, std::span<const ChartFormat> formats) {
  const QString title = QStringLiteral("Export Chart");
  QStringList filters;
  for (const ChartFormat& format : formats) filters << QLatin1String(format.Filter);
  QString chosenFilter;
  // `formats` must not be empty: its first entry gives both the proposed name and the last
  // fallback.
  QString path = platform.ChooseSaveFile(
      parent, title,
      shown.ExportPath(QStringLiteral("-chart.") + QLatin1String(formats.front().Suffix)),
      filters.join(QStringLiteral(";;")), &chosenFilter);
  if (path.isEmpty()) return QString();
  // A suffix typed into the name says what the user wants; without one, the
  // file type chosen in the dialog decides and lends the name its suffix.
  const QString suffix = QFileInfo(path).suffix();
  const ChartFormat* bySuffix = nullptr;
  const ChartFormat* byFilter = nullptr;
  for (const ChartFormat& format : formats) {
    if (suffix.compare(QLatin1String(format.Suffix), Qt::CaseInsensitive) == 0) bySuffix = &format;
    if (chosenFilter == QLatin1String(format.Filter)) byFilter = &format;
  }
  // With PNG then SVG offered, "mychart" with "SVG Images (*.svg)" finds no suffix but matches the
  // SVG filter, so mychart.svg is written. "chart.PNG" matches by suffix regardless of case and
  // keeps its name.
  const ChartFormat* chosen =
      bySuffix != nullptr ? bySuffix : (byFilter != nullptr ? byFilter : &formats.front());
  if (bySuffix == nullptr) path += QLatin1Char('.') + QLatin1String(chosen->Suffix);
  return WriteExport(parent, platform, title, path, chosen->Render(chart));
}

void CopyChart(ChartView& chart) {
  QGuiApplication::clipboard()->setImage(ChartImage(chart));
}

}  // namespace kestrovan::ui
