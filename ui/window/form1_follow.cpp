// The main window while it follows a growing log: what a look at the log
// found reaches the store, the report, the counter, the view and the chart.
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTime>

#include "report/report_writer.h"
#include "ui/window/form1.h"
#include "ui/window/window_texts.h"
#include "ui/document/log_watcher.h"
#include "ui/widgets/text_fitting.h"
#include "ui/window/status_line.h"

namespace kestrovan::ui {

void Form1::Reload() {
  if (state_.SelectedFile.Empty()) return;
  OpenLog(state_.SelectedFile.Bytes());
}

void Form1::StartFollowing(const kestrovan::FileIdentity& identity,
                           const kestrovan::DecodeResult& run) {
  // Every frame line is decoded, for the report; the store keeps the first 999.
  follower_.emplace(state_.SelectedFile, identity, run, kestrovan::kNoFrameLimit,
                    kestrovan::LogFollower::Clock::now());
  followStatus_.clear();
  if (followLogAction_->isChecked()) logWatcher_->Watch(DisplayText(state_.SelectedFile.Bytes()));
}

void Form1::SetFollowing(bool on) {
  if (!on) {
    logWatcher_->Stop();
    return;
  }
  if (!follower_) return;
  // What came while following was off is taken up at once.
  logWatcher_->Watch(DisplayText(follower_->Path().Bytes()));
  LookAtFollowedLog();
}

void Form1::SetReportFlag(bool on) {
  state_.Report.SetEnabled(on);
  if (!on || !follower_) return;
  CatchUpReport();
  if (const auto& status = state_.Report.Status()) status_->ShowMessage(DisplayText(*status));
  ShowReportProblem();
}

void Form1::CatchUpReport() {
  if (!follower_ || !state_.Report.NeedsWritingWhole()) return;
  state_.Report.WriteWhole(follower_->Path(), state_.Telemetry.StoredFrames(),
                           follower_->FrameLines());
}

void Form1::ShowFollowText(const QString& text) {
  ShowReportProblem();
  status_->ShowMessage(text);
}

void Form1::LookAtFollowedLog() {
  if (!follower_ || !followLogAction_->isChecked()) return;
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
  if (poll.Error) {
    ShowFollowText(QStringLiteral("%1; following tries again every second")
                       .arg(DisplayText(poll.Error->Text())));
  }
  const bool readAgain = poll.Resumed;

  switch (poll.What) {
    case Event::Nothing: {
      // A report that could not be written is tried again at every look.
      const std::optional<std::string> before = state_.Report.Status();
      CatchUpReport();
      if (state_.Report.Status() != before) ShowFollowStatus();
      if (readAgain) {
        ShowFollowText(QStringLiteral("%1 can be read again; following goes on").arg(path));
      }
      return;
    }
    case Event::Vanished:
      ShowFollowText(QStringLiteral("%1 is gone; following waits until it is back").arg(path));
      return;
    case Event::Replaced: {
      // A rotation or a new pass written over it: a fresh run, as if opened again.
      const QString why =
          QStringLiteral("%1 was replaced or cut short; decoded again from the start").arg(path);
      Reload();
      status_->ShowMessage(why + QStringLiteral(". ") + status_->Message());
      return;
    }
    case Event::Returned:
    case Event::Appended:
      CatchUpReport();
      ShowFollowedFrames();
      if (readAgain) {
        status_->ShowMessage(
            QStringLiteral("%1 can be read again. %2").arg(path, status_->Message()));
      }
      return;
  }
}

void Form1::ShowFollowedFrames() {
  const int count = state_.Telemetry.FrameCount;
  const int position = frameScrollBar_->value();
  const bool onLastFrame = frameScrollBar_->isEnabled() && position == frameScrollBar_->maximum();
  if (count > 0) {
    const QSignalBlocker block(frameScrollBar_);
    frameScrollBar_->setRange(1, count);
    frameScrollBar_->setEnabled(true);
    // Whoever watches the newest frame keeps watching it; anyone else stays put.
    frameScrollBar_->setValue(onLastFrame || position < 1 ? count : position);
  }
  const int shown = frameScrollBar_->value();
  ShowFittedText(frameCounter_, CounterText(shown, count));
  if (count > 0) ShowFrame(shown);
  PlotChartChannels();

  followStatus_ = QStringLiteral("Following %1: %2 frames, the last at %3")
                      .arg(DisplayText(follower_->Path().Bytes()))
                      .arg(follower_->FrameLines())
                      .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  if (follower_->FrameLines() > static_cast<std::uint64_t>(kestrovan::kMaxFrames)) {
    followStatus_ += QStringLiteral(" (the window holds %1)").arg(kestrovan::kMaxFrames);
  }
  ShowFollowStatus();
}

void Form1::ShowFollowStatus() {
  QString text = followStatus_;
  if (text.isEmpty()) {
    // No frame came yet since the log was opened: the report's own status.
    const auto& status = state_.Report.Status();
    text = status && !state_.Report.Failed()
               ? DisplayText(*status)
               : QStringLiteral("Following %1").arg(DisplayText(follower_->Path().Bytes()));
  }
  ShowFollowText(text);
}

}  // namespace kestrovan::ui
