#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "ui/document/program_state.h"

namespace kestrovan::ui {

class LogWatcher;

// The open log, the document of the window: its frames, its report and its
// following. It is the only writer of the frame store and of the report: a
// decode run fills both, and every look at the followed log adds to both
// (a frame decoded again from its grown line included). The window reads
// the store and hears what changed through the signals.
class LogDocument final : public QObject {
  Q_OBJECT
 public:
  LogDocument(ProgramState& state, QObject* parent = nullptr);
  ~LogDocument() override;

  const kestrovan::TelemetryStore& Telemetry() const { return state_.Telemetry; }
  const kestrovan::ReportWriter& Report() const { return state_.Report; }
  // The log of the last run that opened ("" before the first).
  const kestrovan::BytePath& Path() const { return state_.SelectedFile; }
  bool HasFrames() const { return state_.Telemetry.FrameCount > 0; }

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
  // A run has filled the store with a log's frames from the start.
  void FramesReset();
  // A look at the followed log added frames, or decoded one again.
  void FramesAppended();
  // The followed log was replaced or cut short: it needs a new run from the
  // start (the window runs it, with its view of the run). `why` says so.
  void LogReplaced(const QString& why);
  // A lasting status text: how following goes, or the report's status.
  void Message(const QString& text);
  // The report's problem as it stands now (see ReportProblem()).
  void ReportProblemChanged(const QString& problem);

 private:
  void StartFollowing(const kestrovan::FileIdentity& identity, const kestrovan::DecodeResult& run);
  // The report of the followed log written whole again when it misses
  // frames (it could not be written, or the flag was off for a while).
  void CatchUpReport();
  void SayReportProblem();
  void Say(const QString& text);
  QString FollowStatus() const;

  ProgramState& state_;
  LogWatcher* watcher_;
  std::optional<kestrovan::LogFollower> follower_;
  bool following_ = true;
  // What the status line says of the followed log after the last new frames.
  QString followStatus_;
};

}  // namespace kestrovan::ui
