#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <vector>

#include "ui/document/shown_document.h"

QT_BEGIN_NAMESPACE
class QAction;
class QWidget;
QT_END_NAMESPACE

namespace kestrovan::ui {

class ChartView;
class Platform;

// The window's entries that save or copy what it shows, as typed actions:
// the File menu takes ExportFrames and ExportChart, the chart's context menu
// takes ChartMenuEntries() and, after its view entries, ExportFramesInView.
// One "Save Chart as ..." entry stands for each format of ChartFormats().
class ExportActions : public QObject {
  Q_OBJECT
 public:
  // `shown` gives the document the window shows, `chart` the chart it shows
  // (the log's or the mission's), and `chartChannels` the channels it shows,
  // when an entry runs.
  ExportActions(QWidget* window, Platform& platform, std::function<ShownDocument&()> shown,
                std::function<ChartView&()> chart, std::function<std::vector<int>()> chartChannels);

  QAction* ExportFrames() const { return exportFrames_; }
  QAction* ExportChart() const { return exportChart_; }
  // Save Chart as PNG..., Save Chart as SVG..., Copy Chart, Export Shown
  // Channels as CSV..., in this order.
  QList<QAction*> ChartMenuEntries() const;
  // Those of the chart's picture alone: Save Chart as PNG..., Save Chart as
  // SVG..., Copy Chart.
  QList<QAction*> PictureEntries() const;
  // Export Frames in View as CSV...: the frames of the chart's zoomed range.
  QAction* ExportFramesInView() const { return exportFramesInView_; }

 private:
  QAction* exportFrames_;
  QAction* exportChart_;
  std::vector<QAction*> saveChartAs_;
  QAction* copyChart_;
  QAction* exportShownChannels_;
  QAction* exportFramesInView_;
};

}  // namespace kestrovan::ui
