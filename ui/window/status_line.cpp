#include "ui/window/status_line.h"

#include <QLineEdit>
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

void StatusLine::SetProblem(const QString& problem) {
  if (problem == problem_) return;
  problem_ = problem;
  Show();
}

QString StatusLine::Text() const {
  const QString& shown = !frameNote_.isEmpty()   ? frameNote_
                         : !transient_.isEmpty() ? transient_
                                                 : message_;
  // A message that already starts with the problem (the report's own status
  // is the problem) does not say it twice.
  if (problem_.isEmpty() || shown.startsWith(problem_)) return shown;
  if (shown.isEmpty()) return problem_;
  return problem_ + QStringLiteral(". ") + shown;
}

void StatusLine::Show() {
  ShowText(box_, Text());
}

}  // namespace kestrovan::ui
