#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "decoder/decoder.h"
#include "ui/document/frame_index.h"

namespace kestrovan::ui {

// How a plot stands to the one before: other frames, the same ones (another
// channel chosen), or the same ones and more after them.
enum class PlotChange { NewFrames, SameFrames, Grew };

// A document's frames as columns, frames 1..FrameCount at positions
// 0..FrameCount-1, empty where a frame has no value. Read as the chart asks
// for them and kept until the frames change.
class FrameColumns {
 public:
  virtual ~FrameColumns() = default;
  virtual int FrameCount() const = 0;
  virtual const std::vector<std::optional<double>>& ChannelColumn(int channel) = 0;
  // Seconds since 1970 UTC.
  virtual const std::vector<std::optional<double>>& ReceiveTimes() = 0;
  virtual const std::vector<std::optional<double>>& BusTimes() = 0;
};

// What the chart is fed from, in the form the document holds its frames: the
// frames the window keeps of a log, one row each, or columns of any length.
// The window draws either; the document says which it has.
class ChartFeed {
 public:
  virtual ~ChartFeed() = default;
  virtual void PlotStoredFrames(const kestrovan::TelemetryStore& store,
                                const std::vector<int>& channels) = 0;
  virtual void PlotColumns(FrameColumns& columns, const std::vector<int>& channels,
                           PlotChange change) = 0;
};

// What the main window shows: one document at a time, a log or a mission
// archive. The window asks it for the frame to show, the index Go to Frame
// searches, the chart's input and what the exports write, and hears from it
// when its frames change; it never asks which kind it is.
class ShownDocument : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The shown file ("" before the first).
  virtual const kestrovan::BytePath& Path() const = 0;
  // Its name without the folder, for the user: "pass.txt".
  QString DisplayName() const;

  virtual int FrameCount() const = 0;
  // Frame n (1-based) may be asked for up to here: a log's frames stand in
  // the window's 999 places, an archive's are its FrameCount.
  virtual int LargestFrameNumber() const = 0;
  // Frame numbers may run past the window's 999 (seven digits in the counter).
  virtual bool FrameNumbersMayBeLong() const = 0;
  // Frame n, empty beyond FrameCount.
  virtual const kestrovan::FrameRecord& Frame(int n) = 0;
  // After FramesReordered: the number now of the frame that was frame n
  // when it was last asked for (the shown one), so that it stays shown.
  virtual int NumberAfterReorder(int n) const { return n; }
  // When and by whom frame n was received ("" when nobody says).
  virtual QString ReceptionText(int n) = 0;
  // What Go to Frame looks through.
  virtual FrameIndex Index() = 0;
  // The chosen channels on the chart.
  virtual void FeedChart(ChartFeed& feed, const std::vector<int>& channels, PlotChange change) = 0;

  // The name an export dialog proposes: beside the shown file and named
  // after it ("pass.txt" and "-frames.csv" give "pass-frames.csv"), or in
  // the working folder before any file is shown.
  QString ExportPath(const QString& tail) const;
  // File > Export Frames as CSV is offered.
  virtual bool ExportsFrames() const = 0;
  // The title of the Save dialog for File > Export Frames as CSV.
  virtual QString ExportFramesDialogTitle() const = 0;
  // The frames as the batch decoder's --csv writes them.
  virtual QByteArray FramesCsv() = 0;
  // The chart's channels, one column each, for every frame.
  virtual QByteArray ShownChannelsCsv(const std::vector<int>& channels) = 0;

 signals:
  // The document holds other frames from the first (opened, or opened again).
  void FramesReset();
  // Frames came after the last ones (or the last was decoded again).
  void FramesAppended();
  // Frames came before others: frame numbers moved.
  void FramesReordered();
  // A lasting status text.
  void Message(const QString& text);
  // What stays in front of the status line until it is put right ("" when
  // nothing).
  void ProblemChanged(const QString& problem);
};

}  // namespace kestrovan::ui
