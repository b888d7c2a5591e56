#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "archive/frame_receipts.h"
#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "report/report_writer.h"
#include "ui/document/shown_document.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui {

class LogWatcher;

// The open log, a document of the window: its frames (every one), its
// report, its path and its following. It is the only writer of the frame
// store and of the report: a decode run fills both, and every look at the
// followed log adds to both (a frame decoded again from its grown line
// included). The window reads the store and hears what changed through the
// signals. It lives as long as the window, also while an archive is shown:
// it holds the Write TLM File flag and the last report's path.
class LogDocument final : public ShownDocument {
  Q_OBJECT
 public:
  // `decimalSeparator` is the user's, for the report.
  explicit LogDocument(char decimalSeparator, QObject* parent = nullptr);
  ~LogDocument() override;

  const kestrovan::TelemetryStore& Telemetry() const { return telemetry_; }
  const kestrovan::ReportWriter& Report() const { return report_; }
  // When the stored frames were received, as their lines say (no station).
  const kestrovan::FrameReceipts& Receipts() const { return receipts_; }
  // The log of the last run that opened ("" before the first).
  const kestrovan::BytePath& Path() const override { return path_; }
  bool HasFrames() const { return telemetry_.FrameCount > 0; }

  int FrameCount() const override { return telemetry_.FrameCount; }
  // A log has 999 places, and as many more as it has frames.
  int LargestFrameNumber() const override;
  bool FrameNumbersMayBeLong() const override { return FrameCount() > kestrovan::kLogFramePlaces; }
  const kestrovan::FrameRecord& Frame(int n) override;
  // "Received 2026-12-01 10:14:05 UTC" when the frame's line says when.
  QString ReceptionText(int n) override;
  kestrovan::FrameReceipt Receipt(int n) override { return receipts_.Kept(n); }
  // One station (unnamed), each stored frame received when its line says.
  ShownReceptions Receptions() override;
  FrameIndex Index() override;
  // The frame whose line says it was received nearest to `time`.
  std::optional<int> FrameReceivedNearest(kestrovan::UtcSeconds time) const;
  ChartInput ChartInputFor(const std::vector<int>& channels) override;
  bool ExportsFrames() const override { return true; }
  QString ExportFramesDialogTitle() const override;
  QByteArray FramesCsv(const ReadProgress& progress) override;
  QByteArray ShownChannelsCsv(const std::vector<int>& channels,
                              const ReadProgress& progress) override;

  // What the status line adds after a run of this log (see RunNotes).
  QString RunNotesOf(const kestrovan::LogCounts& counts) const;

  // Decodes `log` from the start with the report writer, then `view`,
  // listening. A log that cannot be opened changes nothing: the last log
  // stays, with its frames and its following. Otherwise the store holds the
  // new log's frames, FramesReset is signalled, and following starts over.
  kestrovan::DecodeResult Open(const kestrovan::BytePath& log, kestrovan::DecodeObserver& view);

  // Settings > Follow Log (on at start).
  void SetFollowing(bool on);
  bool Following() const { return following_; }
  bool FollowsLog() const { return follower_.has_value(); }
  // No more following (an archive is shown instead); the frames stay.
  void StopFollowing();
  // One look at the followed log; the watcher's timer and notices call it.
  void LookAtLog();

  // Settings > Write TLM File. Turned on while a log is followed, the report
  // is written whole, so that it holds every frame of the log.
  void SetReportEnabled(bool on);

  // What the status line says of the report when it cannot be written; ""
  // when it is written or not asked for.
  QString ReportProblem() const;

 signals:
  // Besides ShownDocument's: FramesReset when a run has filled the store
  // with a log's frames from the start, FramesAppended when a look at the
  // followed log added frames or decoded one again, Message for how
  // following goes or the report's status, and ProblemChanged with the
  // report's problem as it stands now (see ReportProblem()).

  // The followed log was replaced or cut short: it needs a new run from the
  // start (the window runs it, with its view of the run). `why` says so.
  void LogReplaced(const QString& why);

 private:
  void StartFollowing(const kestrovan::FileIdentity& identity, const kestrovan::DecodeResult& run);
  // The report of the followed log written whole again when it misses
  // frames (it could not be written, or the flag was off for a while).
  void CatchUpReport();
  void SayReportProblem();
  void Say(const QString& text);
  QString FollowStatus() const;
  void JudgeFrames(kestrovan::FrameLevelsBuilder& levels) override;

  const char decimalSeparator_;
  kestrovan::TelemetryStore telemetry_;
  kestrovan::FrameReceipts receipts_{std::nullopt, kestrovan::kNoFrameLimit};
  kestrovan::ReportWriter report_;
  kestrovan::BytePath path_;
  LogWatcher* watcher_;
  std::optional<kestrovan::LogFollower> follower_;
  bool following_ = true;
  // What the status line says of the followed log after the last new frames.
  QString followStatus_;
};

}  // namespace kestrovan::ui
