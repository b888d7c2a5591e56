#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/frame_receipt.h"
#include "limits/frame_levels.h"
#include "limits/limit_set.h"
#include "passes/pass_table.h"
#include "ui/chart/chart_source.h"
#include "ui/document/frame_index.h"
#include "ui/document/frames_csv_rows.h"

namespace kestrovan::ui {

// Every reception of a document's frames, what its passes are made of, and
// where each frame stands in the document.
struct ShownReceptions {
  kestrovan::Receptions Receptions;
  // The number (1-based) in the document of the frame Reception::Frame f
  // names: NumberOf[f], 0 when the document does not show it; empty when
  // frame f is number f + 1.
  std::vector<int> NumberOf;
};

// Which stations' frames a document shows: those at least one of Chosen
// received ("" is a station nobody named), of the Of stations it knows;
// every frame when nothing is chosen.
struct StationChoice {
  std::vector<std::string> Chosen;
  int Of = 0;

  bool All() const { return Chosen.empty(); }
  bool Shows(const std::string& station) const;
};

// What the main window shows: one document at a time, a log or a mission
// archive. The window asks it for the frame to show, the index Go to Frame
// searches, the chart's input and what the exports write, and hears from it
// when its frames change; it never asks which kind it is.
class ShownDocument : public QObject {
  Q_OBJECT
 public:
  explicit ShownDocument(QObject* parent = nullptr);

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
  // Frame n's receive time and stations, as the CSV writes them.
  virtual kestrovan::FrameReceipt Receipt(int n) = 0;
  // Every reception of the document's frames, for their passes and the
  // stations' coverage: also those of frames a station choice hides (their
  // number is 0).
  virtual ShownReceptions Receptions() = 0;

  // Whether some stations' frames can be shown alone (an archive's; a log
  // is one station's).
  virtual bool ChoosesStations() const { return false; }
  // Shows only the frames `choice` names (all of them for an empty choice):
  // the frame numbers, the counter, stepping, the chart and the exports
  // follow (FramesReordered, the shown frame kept when it is still shown).
  // A choice that cannot be read changes nothing and says why (Message).
  virtual void ShowStations(const StationChoice&) {}
  virtual StationChoice ShownStations() const { return {}; }
  // What Go to Frame looks through.
  virtual FrameIndex Index() = 0;
  // What the chart draws of the chosen channels: every frame's columns.
  virtual ChartInput ChartInputFor(const std::vector<int>& channels) = 0;

  // How every frame stands against `limits`: judged when first asked for,
  // then kept until the frames change or other limits are asked about.
  // Frames appended after the others are judged on from the last one judged
  // where the document can read them alone (JudgeFramesFrom); any other
  // change judges every frame again.
  std::shared_ptr<const kestrovan::FrameLevels> LevelsAgainst(
      const std::shared_ptr<const kestrovan::LimitSet>& limits);

  // The name an export dialog proposes: beside the shown file and named
  // after it ("pass.txt" and "-frames.csv" give "pass-frames.csv"), or in
  // the working folder before any file is shown.
  QString ExportPath(const QString& tail) const;
  // File > Export Frames as CSV is offered.
  virtual bool ExportsFrames() const = 0;
  // The title of the Save dialog for File > Export Frames as CSV.
  virtual QString ExportFramesDialogTitle() const = 0;
  // Told how many frames a long export has read so far (of FrameCount());
  // false stops it.
  using ReadProgress = std::function<bool(std::uint64_t framesRead)>;
  // The frames as the batch decoder's --csv writes them; empty when
  // `progress` stopped it.
  virtual QByteArray FramesCsv(const ReadProgress& progress) = 0;
  // The chart's channels, one column each, for every frame; empty when
  // `progress` stopped it.
  virtual QByteArray ShownChannelsCsv(const std::vector<int>& channels,
                                      const ReadProgress& progress) = 0;
  // The frames numbered `numbers` (ascending), as the batch decoder's --csv
  // writes frames, each under its number here.
  QByteArray FramesCsvOf(const std::vector<int>& numbers);
  // The limits the frames CSV exports judge by, as --csv --limits does
  // (null: none, and no Limits column).
  void SetExportLimits(std::shared_ptr<const kestrovan::LimitSet> limits);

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

 protected:
  // A long export is told how far it is every this many frames.
  static constexpr std::uint64_t kFramesBetweenProgress = 1024;
  // Every frame added to `levels`, frames 1..FrameCount in order.
  virtual void JudgeFrames(kestrovan::FrameLevelsBuilder& levels) = 0;
  // Frames first..FrameCount added to `levels`, which has judged the frames
  // before them: after FramesAppended, when the frames before kept their
  // places. False, having added none, when the document cannot read them
  // alone: every frame is judged again.
  virtual bool JudgeFramesFrom(kestrovan::FrameLevelsBuilder& /*levels*/, int /*first*/) {
    return false;
  }
  // The rows of a frames CSV export, the Limits column with them.
  FramesCsvRows CsvRows();

 private:
  // Forgets the levels and the runs under way: every frame is judged afresh.
  void ForgetLevels();

  std::shared_ptr<const kestrovan::LimitSet> exportLimits_;
  std::shared_ptr<const kestrovan::LimitSet> judgedLimits_;
  std::shared_ptr<const kestrovan::FrameLevels> levels_;
  // Frames came after those levels_ holds.
  bool appended_ = false;
  // The runs under way after the frames of levels_, to judge appended frames
  // on from; it reads judgedLimits_, so it goes first.
  std::unique_ptr<kestrovan::FrameLevelsBuilder> judging_;
};

}  // namespace kestrovan::ui
