/*
 * Turns the text typed into Go to Frame into a frame of the store, read either as a frame number
 * or as the nearest BusTime. It also runs the dialog that asks for the text, shows the chosen
 * frame through a callback, and stays open with a message when the text names no frame.
 */
#include "ui/go_to_frame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace kestrovan::ui {

std::optional<int> FindFrame(const kestrovan::TelemetryStore& store, const QString& text) {
  // Accepts an optional '#', one to nine digits and an optional seconds word, in any case, with
  // spaces around each. Nine digits keep the number below the largest int.
  static const QRegularExpression kPattern(
      QStringLiteral("^\\s*(#)?\\s*(\\d{1,9})\\s*(s|sec|seconds)?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kPattern.match(text);
  const int count = store.FrameCount;
  if (!match.hasMatch() || count < 1) return std::nullopt;
  const bool frameNumber = match.capturedLength(1) > 0;
  const bool seconds = match.capturedLength(3) > 0;
  // "#12 s" names nothing: a frame mark and seconds cannot go together.
  if (frameNumber && seconds) return std::nullopt;
  const long long number = match.captured(2).toLongLong();
  // With 999 frames, "#5000" gives nothing, while "5000" falls through to the BusTime search.
  if (!seconds && number >= 1 && number <= count) return static_cast<int>(number);
  if (frameNumber) return std::nullopt;
  // A BusTime: the nearest frame, the first of equally near ones.
  int best = 1;
  long long bestDistance = -1;
  // Frames are indexed from 1. The strict < keeps the first of equal distances: BusTimes 100 and
  // 110 searched with 105 give frame 1.
  for (int n = 1; n <= count; ++n) {
    const long long distance = std::llabs(
        static_cast<long long>(store.Frames[static_cast<std::size_t>(n)].BusTime) - number);
    if (bestDistance < 0 || distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  return best;
}

GoToFrameDialog::GoToFrameDialog(QWidget* parent, const kestrovan::TelemetryStore& store,
                                 std::function<void(int)> show)
    : QDialog(parent), store_(store), show_(std::move(show)) {
  setObjectName(QStringLiteral("GoToFrame"));
  setWindowTitle(QStringLiteral("Go to Frame"));
  // The dialog deletes itself on closing, so the caller must not keep its pointer afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* prompt =
      new QLabel(QStringLiteral("Frame number (12 or #12), or BusTime in seconds (1203408 s);\n"
                                "a number beyond the last frame is taken as a BusTime."),
                 this);
  layout->addWidget(prompt);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("GoToFrameText"));
  layout->addWidget(input_);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("GoToFrameMessage"));
  message_->setStyleSheet(QStringLiteral("color: #C00000"));
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToFrameDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToFrameDialog::reject);
  input_->setFocus();
}

void GoToFrameDialog::accept() {
  const std::optional<int> frame = FindFrame(store_, input_->text());
  if (!frame) {
    message_->setText(store_.FrameCount < 1
                          ? QStringLiteral("The window holds no frames.")
                          : QStringLiteral("No frame \"%1\": frames are numbered 1 to %2.")
                                .arg(input_->text().trimmed())
                                .arg(store_.FrameCount));
    return;
  }
  show_(*frame);
  QDialog::accept();
}

}  // namespace kestrovan::ui
