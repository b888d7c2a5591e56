#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLineEdit;
class QTimer;

namespace kestrovan::ui {

// The window's status line (Text4), the one place that writes it. What it
// shows comes from three notes of rising weight, so that a lower one never
// hides a higher one:
//   - the message: the run's summary, the report's status, "Following PATH:
//     N frames ...", or a transient note ("The chart shows at most 4
//     channels ...") that stands over the message for a few seconds;
//   - the note of the frame shown when its text is not whole ("frame 12: 38
//     of 50 hex digits"): it stays while that frame is shown;
//   - when and by whom the frame shown was received ("Received 2026-12-01
//     10:14:05 UTC by DK0KSV"): it stands before the message (or after the
//     note of a frame that is not whole) while that frame is shown, and
//     under a transient note;
//   - a problem (a report that cannot be written): it stays until it is
//     resolved, in front of whatever else is shown.
// With limits, a frame's note also says which values are beyond them ("Frame
// 412: 1 red (Battery Voltage 8.71 V), 2 yellow"), and a frame that turned a
// channel red while the log was followed stands with the problem until the
// user has seen it. The limits note follows a frame note that is not whole;
// alone, it yields to a transient note.
// The line shows the problem, then the frame note (or else the limits
// note), the reception note and the message.
class StatusLine final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTransientTime{4000};

  StatusLine(QLineEdit* box, QObject* parent,
             std::chrono::milliseconds transientTime = kTransientTime);

  // The lasting message; it takes the place of a transient note.
  void ShowMessage(const QString& text);
  // The message while a run goes on and its line is not painted now: the text
  // is set, its fitting and tooltip wait for the next ShowMessage.
  void SetMessageQuietly(const QString& text);
  const QString& Message() const { return message_; }
  // A note over the message that goes after a few seconds, or at the next message.
  void ShowTransient(const QString& text);
  // The note of the frame shown; "" when the frame is whole.
  void SetFrameNote(const QString& note);
  // When and by whom the frame shown was received; "" when nobody says.
  void SetReceptionNote(const QString& note);
  // What is wrong until it is put right; "" once it is.
  void SetProblem(const QString& problem);
  // The shown frame's values beyond their limits; "" when none is. Another
  // note ends a transient one.
  void SetLimitsNote(const QString& note);
  // A frame that turned a channel red, until it has been shown; "" then.
  void SetLimitsAlarm(const QString& alarm);
  const QString& LimitsAlarm() const { return limitsAlarm_; }

  // The text the line shows.
  QString Text() const;

 private:
  void Show();
  // The frame's notes and the problems with the limits' own added.
  QString WithLimitsNote(const QString& frameNote) const;

  QLineEdit* box_;
  QTimer* transientTimer_;
  QString message_;
  QString transient_;
  QString frameNote_;
  QString receptionNote_;
  QString problem_;
  QString limitsNote_;
  QString limitsAlarm_;
};

}  // namespace kestrovan::ui
