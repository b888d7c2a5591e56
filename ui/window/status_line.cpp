#include "ui/window/status_line.h"

#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include "ui/widgets/text_fitting.h"

namespace kestrovan::ui {

StatusLine::StatusLine(QLineEdit* box, QObject* parent, std::chrono::milliseconds transientTime)
    : QObject(parent), box_(box), transientTimer_(new QTimer(this)) {
  transientTimer_->setSingleShot(true);
  transientTimer_->setInterval(transientTime);
  connect(transientTimer_, &QTimer::timeout, this, [this] {
    transient_.clear();
    Show();
  });
}

void StatusLine::ShowMessage(const QString& text) {
  message_ = text;
  transient_.clear();
  transientTimer_->stop();
  Show();
}

void StatusLine::SetMessageQuietly(const QString& text) {
  message_ = text;
  transient_.clear();
  transientTimer_->stop();
  box_->setText(Text());
}

void StatusLine::ShowTransient(const QString& text) {
  transient_ = text;
  transientTimer_->start();
  Show();
}

void StatusLine::SetFrameNote(const QString& note) {
  if (note == frameNote_) return;
  frameNote_ = note;
  Show();
}

void StatusLine::SetReceptionNote(const QString& note) {
  if (note == receptionNote_) return;
  receptionNote_ = note;
  Show();
}

void StatusLine::SetProblem(const QString& problem) {
  if (problem == problem_) return;
  problem_ = problem;
  Show();
}

void StatusLine::SetLimitsNote(const QString& note) {
  if (note == limitsNote_) return;
  // Another frame's values: newer than any transient note.
  if (!note.isEmpty()) {
    transient_.clear();
    transientTimer_->stop();
  }
  limitsNote_ = note;
  Show();
}

void StatusLine::SetLimitsAlarm(const QString& alarm) {
  if (alarm == limitsAlarm_) return;
  limitsAlarm_ = alarm;
  Show();
}

QString StatusLine::WithLimitsNote(const QString& frameNote) const {
  if (limitsNote_.isEmpty() || frameNote.isEmpty()) return frameNote;
  return frameNote + QStringLiteral(". ") + limitsNote_;
}

QString StatusLine::Text() const {
  // The frame's own notes first, its health before who received it: the
  // start of the line is what shows when it is too long for the box (the
  // tooltip holds the whole).
  QStringList parts;
  if (!frameNote_.isEmpty()) {
    parts << WithLimitsNote(frameNote_) << receptionNote_;
  } else if (!transient_.isEmpty()) {
    // A transient note answers what the user just did: it stands alone.
    parts << transient_;
  } else {
    parts << limitsNote_ << receptionNote_ << message_;
  }
  parts.removeAll(QString());
  QString rest = parts.join(QStringLiteral(". "));
  // A message that already starts with the problem (the report's own status
  // is the problem) does not say it twice.
  if (!problem_.isEmpty() && rest.startsWith(problem_)) {
    rest.remove(0, problem_.size());
    if (rest.startsWith(QStringLiteral(". "))) rest.remove(0, 2);
  }
  QStringList line{problem_, limitsAlarm_, rest};
  line.removeAll(QString());
  return line.join(QStringLiteral(". "));
}

void StatusLine::Show() {
  ShowElidedText(box_, Text());
}

}  // namespace kestrovan::ui
