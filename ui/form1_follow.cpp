// The main window while it follows a growing log: what a look at the log
// found reaches the store, the report, the counter, the view and the chart.
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTime>

#include "report/report_writer.h"
#include "ui/form1.h"
#include "ui/frame_view.h"
#include "ui/log_watcher.h"
#include "ui/widgets/text_fitting.h"

namespace kestrovan::ui {

void Form1::Reload() {
  if (state_.SelectedFile.Empty()) return;
  OpenLog(state_.SelectedFile.Bytes());
}

void Form1::StartFollowing(const kestrovan::FileIdentity& identity,
                           const kestrovan::DecodeResult& run) {
  follower_.emplace(state_.SelectedFile, identity, run, kestrovan::kMaxFrames,
                    kestrovan::LogFollower::Clock::now());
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

void Form1::LookAtFollowedLog() {
  if (!follower_ || !followLogAction_->isChecked()) return;
  using Event = kestrovan::LogFollower::Event;
  kestrovan::FrameStoreWriter store(state_.Telemetry);
  kestrovan::DecodeObserver* observers[] = {&store, &state_.Report};
  const kestrovan::LogFollower::PollResult poll =
      follower_->Poll(kestrovan::LogFollower::Clock::now(), observers);
  const QString path = DisplayText(follower_->Path().Bytes());
  if (poll.Error) ShowText(statusLine_, DisplayText(poll.Error->Text()));
  switch (poll.What) {
    case Event::Nothing:
      return;
    case Event::Vanished:
      ShowText(statusLine_,
               QStringLiteral("%1 is gone; following waits until it is back").arg(path));
      return;
    case Event::Replaced: {
      // A rotation or a new pass written over it: a fresh run, as if opened again.
      const QString why =
          QStringLiteral("%1 was replaced or cut short; decoded again from the start").arg(path);
      Reload();
      ShowText(statusLine_, why + QStringLiteral(". ") + statusLine_->text());
      return;
    }
    case Event::Returned:
    case Event::Appended:
      ShowFollowedFrames(poll);
      return;
  }
}

void Form1::ShowFollowedFrames(const kestrovan::LogFollower::PollResult& poll) {
  // A frame made whole again changes a block in the middle of the report.
  if (poll.ReplacedFrame != 0) state_.Report.Rewrite(state_.Telemetry.StoredFrames());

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

  QString status = QStringLiteral("Following %1: %2 frames, the last at %3")
                       .arg(DisplayText(follower_->Path().Bytes()))
                       .arg(follower_->FrameLines())
                       .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  if (follower_->FramesLeftOut() > 0) {
    status += QStringLiteral(" (the window holds %1)").arg(kestrovan::kMaxFrames);
  }
  ShowText(statusLine_, status);
}

}  // namespace kestrovan::ui
