/*
 * Links the limits in force to the window. It loads and drops limit files, marks the shown frame's
 * channels and status line against them, raises an alarm when appended frames turn red, and moves
 * to the next or previous violation. The per-frame levels come from the shown document, judged
 * against the current LimitSet. framesSeen_ counts the frames already checked for the alarm, and
 * alarmFrame_ is the frame the alarm names. Together they keep an alarm from repeating, and the
 * alarm is cleared once its frame is shown.
 */
#include "ui/window/limits_view.h"

#include <QFile>
#include <algorithm>
#include <optional>

#include "limits/violation_search.h"
#include "report/limit_texts.h"
#include "ui/document/shown_document.h"
#include "ui/texts/limits_texts.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/platform.h"
#include "ui/window/channel_rows.h"
#include "ui/window/frame_navigator.h"
#include "ui/window/limits_in_force.h"
#include "ui/window/status_line.h"

namespace kestrovan::ui {

LimitsView::LimitsView(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), limits_(new LimitsInForce(this)) {
  connect(limits_, &LimitsInForce::Changed, this, &LimitsView::LimitsReplaced);
  // The second argument tells whether limits are still in force. A refused reread always keeps the
  // old limits, so it is true here.
  connect(limits_, &LimitsInForce::Refused, this, [this](const QString& error) {
    parts_.Desktop.Warn(parts_.Window, LimitsWarningTitle(), LimitsRefusedText(error, true));
  });
}

bool LimitsView::HasLimits() const {
  return limits_->Limits() != nullptr;
}

std::shared_ptr<const kestrovan::LimitSet> LimitsView::Limits() const {
  return limits_->Limits();
}

void LimitsView::ChooseFile() {
  const QString start = LimitsDialogStart(DisplayText(limits_->Path().Bytes()),
                                          DisplayText(parts_.Shown().Path().Bytes()));
  // A cancelled dialog yields an empty name, which UseFile ignores. encodeName gives the file
  // name's bytes for BytePath.
  UseFile(QFile::encodeName(parts_.Desktop.ChooseLimitsFile(parts_.Window, start)).toStdString());
}

void LimitsView::UseFile(const std::string& path) {
  // A cancelled dialog changes nothing.
  if (path.empty()) return;
  const QString error = limits_->Use(kestrovan::BytePath(path));
  if (!error.isEmpty()) {
    parts_.Desktop.Warn(parts_.Window, LimitsWarningTitle(), LimitsRefusedText(error, HasLimits()));
  }
}

void LimitsView::DropLimits() {
  limits_->Drop();
}

void LimitsView::LimitsReplaced() {
  // The frames shown so far were judged by other limits: no news of them.
  framesSeen_ = parts_.Shown().FrameCount();
  alarmFrame_ = 0;
  parts_.Status.SetLimitsAlarm(QString());
  emit LimitsChanged(HasLimits());
  // The current frame is shown again, so its rows and notes follow the new limits.
  parts_.ShowFrameAgain();
  parts_.Status.ShowTransient(HasLimits() ? LimitsInForceText(DisplayText(limits_->Path().Bytes()))
                                          : NoLimitsText());
}

std::shared_ptr<const kestrovan::FrameLevels> LimitsView::Levels() {
  return parts_.Shown().LevelsAgainst(limits_->Limits());
}

QString LimitsView::NoteOf(int n, const kestrovan::FrameRecord& frame,
                           const kestrovan::FrameLevels& levels) const {
  // The caller must have limits in force; n counts from 1, while levels are indexed from n - 1.
  const auto verdicts =
      kestrovan::VerdictsOf(*limits_->Limits(), levels, static_cast<std::size_t>(n - 1), frame);
  return QString::fromStdString(kestrovan::FrameLimitsNote(static_cast<std::uint64_t>(n), frame,
                                                           verdicts, parts_.DecimalSeparator));
}

void LimitsView::ShowFrame(int n, const kestrovan::FrameRecord& frame, bool inDocument) {
  // With no limits, or a frame outside the document, the limits note is cleared and nothing is
  // judged.
  if (!HasLimits() || !inDocument) {
    parts_.Status.SetLimitsNote(QString());
    return;
  }
  const std::shared_ptr<const kestrovan::FrameLevels> levels = Levels();
  const auto index = static_cast<std::size_t>(n - 1);
  // Showing the frame the alarm names answers the alarm, so the alarm is cleared.
  if (n == alarmFrame_) {
    alarmFrame_ = 0;
    parts_.Status.SetLimitsAlarm(QString());
  }
  const kestrovan::LimitSet& limits = *limits_->Limits();
  // A frame that is not whole is not judged: each checked channel gets the not-judged text instead
  // of a verdict.
  if (!frame.Whole) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (limits.Channels[static_cast<std::size_t>(channel)].Checked) {
        parts_.Rows.NoteLimits(channel, QString::fromUtf8(kestrovan::kNotJudgedText.data(),
                                                          kestrovan::kNotJudgedText.size()));
      }
    }
    parts_.Status.SetLimitsNote(QString());
    return;
  }
  // When the levels cover fewer frames than n, the frame is left unjudged.
  if (index >= levels->Count()) {
    parts_.Status.SetLimitsNote(QString());
    return;
  }
  const auto verdicts = kestrovan::VerdictsOf(limits, *levels, index, frame);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const kestrovan::Verdict& verdict = verdicts[static_cast<std::size_t>(channel)];
    // A channel within limits may still get a pending-value note from PendingAt. Only channels
    // beyond limits are marked, with red chosen by severity.
    if (verdict.Severity == kestrovan::Level::Within) {
      if (const auto pending = kestrovan::PendingAt(*levels, index, channel)) {
        parts_.Rows.NoteLimits(channel,
                               QString::fromStdString(kestrovan::PendingValueText(*pending)));
      }
      continue;
    }
    parts_.Rows.MarkBeyondLimits(
        channel, verdict.Severity == kestrovan::Level::Red,
        QString::fromStdString(
            kestrovan::VerdictText(limits, channel, frame.Values[static_cast<std::size_t>(channel)],
                                   verdict, parts_.DecimalSeparator)));
  }
  // The status note is set only when the frame's worst level is beyond Within.
  parts_.Status.SetLimitsNote(
      levels->Worst[index] == kestrovan::Level::Within
          ? QString()
          : QString::fromStdString(kestrovan::FrameLimitsNote(static_cast<std::uint64_t>(n), frame,
                                                              verdicts, parts_.DecimalSeparator)));
}

void LimitsView::DocumentReset() {
  // A new document counts all its frames as seen, so the frames already in it raise no alarm.
  framesSeen_ = parts_.Shown().FrameCount();
  alarmFrame_ = 0;
  parts_.Status.SetLimitsAlarm(QString());
}

void LimitsView::FramesAppended() {
  ShownDocument& shown = parts_.Shown();
  const int count = shown.FrameCount();
  // Frames are counted as seen even without limits.
  if (!HasLimits()) {
    framesSeen_ = count;
    return;
  }
  const std::shared_ptr<const kestrovan::FrameLevels> levels = Levels();
  int turnedRed = 0;
  // Only frames appended since the last call are checked, and the loop keeps the last one that
  // turned red. For example, with framesSeen_ 10 and count 14, where frames 11 and 13 turned red,
  // the alarm names frame 13.
  for (int n = framesSeen_ + 1; n <= count; ++n) {
    if (static_cast<std::size_t>(n) <= levels->Count() &&
        levels->TurnedRed[static_cast<std::size_t>(n - 1)] != 0) {
      turnedRed = n;
    }
  }
  framesSeen_ = count;
  // No alarm is raised when no frame turned red, or when the newest such frame is the one already
  // named.
  if (turnedRed == 0 || turnedRed == alarmFrame_) return;
  // The newest such frame: the one a user who comes back should see.
  alarmFrame_ = turnedRed;
  // Its own receive time: the shown frame's stands beside it.
  QString alarm = NoteOf(turnedRed, shown.Frame(turnedRed), *levels);
  if (const QString received = shown.ReceptionText(turnedRed); !received.isEmpty()) {
    // The first letter of the receive text is lowered so it reads on as part of the note after the
    // comma.
    alarm += QStringLiteral(", ") + received.left(1).toLower() + received.mid(1);
  }
  parts_.Status.SetLimitsAlarm(alarm);
  parts_.Desktop.Alert(parts_.Window);
}

void LimitsView::GoToNextViolation() {
  GoToViolation(true);
}

void LimitsView::GoToPreviousViolation() {
  GoToViolation(false);
}

void LimitsView::GoToViolation(bool next) {
  if (!HasLimits() || parts_.Shown().FrameCount() == 0) return;
  const std::shared_ptr<const kestrovan::FrameLevels> levels = Levels();
  const int position = parts_.Navigator.Position();
  // The navigator counts frames from 1 and the levels from 0. A position of 0 searches from index
  // 0, and the found index is turned back into a frame with + 1.
  const auto from = static_cast<std::size_t>(std::max(position - 1, 0));
  const std::optional<std::size_t> found = next ? kestrovan::NextViolation(levels->Worst, from)
                                                : kestrovan::PreviousViolation(levels->Worst, from);
  if (!found) {
    parts_.Status.ShowTransient(NoViolationText(next, position));
    return;
  }
  parts_.Navigator.GoTo(static_cast<int>(*found) + 1);
}

}  // namespace kestrovan::ui
