#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/document/shown_document.h"
#include "ui/document/station_coverage.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace kestrovan::ui {

// View > Stations: every station of the shown document with its passes,
// frames and the frames only it received, beside the main window. Each
// station has a check box; Show Checked Stations limits what the main
// window shows to the frames those stations received (ShownDocument::
// ShowStations, so the counter, stepping, chart and exports follow), Show
// All Stations gives every frame back. A log is one station's: its boxes
// stay off.
class StationsWindow final : public QWidget {
  Q_OBJECT
 public:
  enum Column { kStation, kPasses, kFrames, kOnlyHere, kColumnCount };

  // Documents of more frames than `framesWorthANote` take long enough to
  // read that the summary says so while they are read.
  static constexpr int kFramesWorthANote = 250000;
  StationsWindow(QWidget* mainWindow, std::function<ShownDocument&()> shownDocument,
                 int framesWorthANote = kFramesWorthANote);

  // Reads the shown document's stations again, checked as it shows them.
  void Refresh();
  // Boxes the user checked or cleared that Show Checked Stations has not
  // applied yet.
  bool HasUnappliedChecks() const;
  // The stations checked now, as the document names them.
  std::vector<std::string> CheckedStations() const;
  // Show Checked Stations; Show All Stations.
  void ShowChecked();
  void ShowAll();

  QTableWidget* Table() const { return table_; }

 signals:
  // The document shows other stations' frames.
  void StationsChosen();

 private:
  void ShowRows();
  void Choose(const StationChoice& choice);
  void ShowCheckState();
  // On a large document, the summary says what is read until it is done.
  void SayWorking(const QString& what);

  std::function<ShownDocument&()> shown_;
  int framesWorthANote_;
  StationCoverage coverage_;
  QTableWidget* table_;
  QLabel* summary_;
  QPushButton* showChecked_;
  QPushButton* showAll_;
};

}  // namespace kestrovan::ui
