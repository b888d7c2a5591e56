#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "decoder/decoder.h"

class QLabel;
class QLineEdit;

namespace kestrovan::ui {

// The frame that Go to Frame means by `text`: "12" or "#12" is frame 12 when
// the log has that many frames; "1203408 s" (or "sec"), or a number beyond
// the last frame, is a BusTime in seconds, and the frame nearest to it (the
// first of equally near ones). Empty when the text names no frame.
std::optional<int> FindFrame(const kestrovan::TelemetryStore& store, const QString& text);

// Go to Frame (Ctrl+G): a small window that is not modal, with a box for a
// frame number or a BusTime. Enter shows the frame and closes it; a text
// that names no frame keeps it open with the reason.
class GoToFrameDialog : public QDialog {
  Q_OBJECT
 public:
  GoToFrameDialog(QWidget* parent, const kestrovan::TelemetryStore& store,
                  std::function<void(int)> show);

  void accept() override;

 private:
  const kestrovan::TelemetryStore& store_;
  std::function<void(int)> show_;
  QLineEdit* input_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace kestrovan::ui
