/*
 * Builds the export and copy actions of a window and connects each one to its export. The actions
 * call the supplied callbacks for the document, chart and channels only when they fire, so they
 * act on whatever the window shows at that moment. Each chart format gets its own Save Chart as
 * entry, which offers just that format. The actions are children of this object, and this object
 * is a child of the window.
 */
#include "ui/export/export_actions.h"

#include <QAction>
#include <QWidget>
#include <utility>

#include "ui/chart/chart_view.h"
#include "ui/export/chart_exports.h"
#include "ui/export/csv_exports.h"

namespace kestrovan::ui {

namespace {

// The owner deletes the action through Qt's parent ownership.
QAction* MakeAction(QObject* owner, const QString& caption, const QString& name) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  return action;
}

}  // namespace

ExportActions::ExportActions(QWidget* window, Platform& platform,
                             std::function<ShownDocument&()> shown,
                             std::function<ChartView&()> chart,
                             std::function<std::vector<int>()> chartChannels)
    : QObject(window),
      exportFrames_(MakeAction(this, QStringLiteral("Export Frames as CSV..."),
                               QStringLiteral("MenuExportFrames"))),
      exportChart_(
          MakeAction(this, QStringLiteral("Export Chart..."), QStringLiteral("MenuExportChart"))),
      copyChart_(MakeAction(this, QStringLiteral("Copy Chart"), QStringLiteral("CopyChart"))),
      exportShownChannels_(MakeAction(this, QStringLiteral("Export Shown Channels as CSV..."),
                                      QStringLiteral("ExportShownChannels"))),
      exportFramesInView_(MakeAction(this, QStringLiteral("Export Frames in View as CSV..."),
                                     QStringLiteral("ExportFramesInView"))) {
  // The lambdas hold `platform` by reference, so the Platform must outlive this object.
  connect(exportFrames_, &QAction::triggered, this,
          [window, &platform, shown] { ExportFramesCsv(window, platform, shown()); });
  connect(exportChart_, &QAction::triggered, this, [window, &platform, shown, chart] {
    kestrovan::ui::ExportChart(window, platform, shown(), chart(), ChartFormats());
  });
  const std::span<const ChartFormat> formats = ChartFormats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const ChartFormat& format = formats[i];
    QString suffix = QLatin1String(format.Suffix);
    // The first letter is upper-cased for the object name, so "png" gives "SaveChartPng". A suffix
    // must therefore not be empty.
    suffix[0] = suffix[0].toUpper();
    QAction* save =
        MakeAction(this, QStringLiteral("Save Chart as %1...").arg(QLatin1String(format.Caption)),
                   QStringLiteral("SaveChart") + suffix);
    // subspan(i, 1) offers only this format, so a name lacking its suffix gets it: "x.svg" under
    // the PNG entry becomes x.svg.png. The span stays valid because ChartFormats returns a
    // constant table.
    connect(save, &QAction::triggered, this, [window, &platform, shown, chart, formats, i] {
      kestrovan::ui::ExportChart(window, platform, shown(), chart(), formats.subspan(i, 1));
    });
    saveChartAs_.push_back(save);
  }
  connect(copyChart_, &QAction::triggered, this, [chart] { CopyChart(chart()); });
  connect(exportFramesInView_, &QAction::triggered, this, [window, &platform, shown, chart] {
    ExportFramesInViewCsv(window, platform, shown(), chart().FramesInView());
  });
  connect(exportShownChannels_, &QAction::triggered, this,
          [window, &platform, shown, channels = std::move(chartChannels)] {
            ExportShownChannelsCsv(window, platform, shown(), channels());
          });
}

QList<QAction*> ExportActions::PictureEntries() const {
  QList<QAction*> entries(saveChartAs_.begin(), saveChartAs_.end());
  entries << copyChart_;
  return entries;
}

QList<QAction*> ExportActions::ChartMenuEntries() const {
  // Appends to a fresh copy of PictureEntries, so both lists carry the picture entries in the same
  // order.
  return PictureEntries() << exportShownChannels_;
}

}  // namespace kestrovan::ui
