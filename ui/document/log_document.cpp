#include "ui/document/log_document.h"

#include <QTime>
#include <utility>

#include "report/report_writer.h"
#include "ui/document/log_watcher.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

LogDocument::LogDocument(ProgramState& state, QObject* parent)
    : QObject(parent), state_(state), watcher_(new LogWatcher(this)) {
  connect(watcher_, &LogWatcher::LookAgain, this, &LogDocument::LookAtLog);
}

LogDocument::~LogDocument() = default;

kestrovan::DecodeResult LogDocument::Open(const kestrovan::BytePath& log,
                                          kestrovan::DecodeObserver& view) {
  // The file as it is when the run starts: one put in its place later is a new log.
  const std::optional<kestrovan::FileIdentity> identity = kestrovan::IdentityOf(log);
  // The report writer hears each frame first, so its status is current when
  // the view shows it.
  const kestrovan::DecodeResult result =
      kestrovan::DecodeTextFile(log, state_.Telemetry, {&state_.Report, &view});
  // A log that could not be opened reached neither the store nor the report.
  if (!result.Opened) return result;

  state_.SelectedFile = log;
  follower_.reset();
  watcher_->Stop();
  followStatus_.clear();
  SayReportProblem();
  emit FramesReset();
  if (identity) StartFollowing(*identity, result);
  return result;
}

void LogDocument::StartFollowing(const kestrovan::FileIdentity& identity,
                                 const kestrovan::DecodeResult& run) {
  // Every frame line is decoded, for the report; the store keeps the first 999.
  follower_.emplace(state_.SelectedFile, identity, run, kestrovan::kNoFrameLimit,
                    kestrovan::LogFollower::Clock::now());
  if (following_) watcher_->Watch(DisplayText(state_.SelectedFile.Bytes()));
}

void LogDocument::SetFollowing(bool on) {
  following_ = on;
  if (!on) {
    watcher_->Stop();
    return;
  }
  if (!follower_) return;
  // What came while following was off is taken up at once.
  watcher_->Watch(DisplayText(follower_->Path().Bytes()));
  LookAtLog();
}

void LogDocument::StopFollowing() {
  watcher_->Stop();
  follower_.reset();
}

void LogDocument::SetReportEnabled(bool on) {
  state_.Report.SetEnabled(on);
  if (!on || !follower_) return;
  CatchUpReport();
  if (const auto& status = state_.Report.Status()) emit Message(DisplayText(*status));
  SayReportProblem();
}

void LogDocument::CatchUpReport() {
  if (!follower_ || !state_.Report.NeedsWritingWhole()) return;
  state_.Report.WriteWhole(follower_->Path(), state_.Telemetry.StoredFrames(),
                           follower_->FrameLines());
}

QString LogDocument::ReportProblem() const {
  const auto& status = state_.Report.Status();
  return state_.Report.Failed() && status ? DisplayText(*status) : QString();
}

void LogDocument::SayReportProblem() {
  emit ReportProblemChanged(ReportProblem());
}

void LogDocument::Say(const QString& text) {
  SayReportProblem();
  emit Message(text);
}

QString LogDocument::FollowStatus() const {
  if (!followStatus_.isEmpty()) return followStatus_;
  // No frame came yet since the log was opened: the report's own status.
  const auto& status = state_.Report.Status();
  return status && !state_.Report.Failed() ? DisplayText(*status)
                                           : FollowingText(DisplayText(follower_->Path().Bytes()));
}

void LogDocument::LookAtLog() {
  if (!follower_ || !following_) return;
  using Event = kestrovan::LogFollower::Event;
  kestrovan::FrameStoreWriter store(state_.Telemetry);
  kestrovan::DecodeObserver* observers[] = {&store, &state_.Report};
  const kestrovan::LogFollower::PollResult poll =
      follower_->Poll(kestrovan::LogFollower::Clock::now(), observers);
  // The blocks beyond the window's frames go out at the end of every look.
  state_.Report.Flush();
  const QString path = DisplayText(follower_->Path().Bytes());

  // A read that fails is said once; the next looks try again from the same
  // place, and the first that reads says so.
  if (poll.Error) Say(FollowReadFailedText(DisplayText(poll.Error->Text())));

  switch (poll.What) {
    case Event::Nothing: {
      // A report that could not be written is tried again at every look.
      const std::optional<std::string> before = state_.Report.Status();
      CatchUpReport();
      if (state_.Report.Status() != before) Say(FollowStatus());
      if (poll.Resumed) Say(FollowReadAgainText(path));
      return;
    }
    case Event::Vanished:
      Say(LogGoneText(path));
      return;
    case Event::Replaced:
      // A rotation or a new pass written over it: a fresh run, as if opened again.
      emit LogReplaced(LogReplacedText(path));
      return;
    case Event::Returned:
    case Event::Appended:
      CatchUpReport();
      emit FramesAppended();
      followStatus_ = FollowingText(path, follower_->FrameLines(),
                                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
      Say(poll.Resumed ? FollowReadAgainPrefix(path, followStatus_) : followStatus_);
      return;
  }
}

}  // namespace kestrovan::ui
