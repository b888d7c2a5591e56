#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "decoder/decoder.h"
#include "ui/document/frame_index.h"
#include "ui/store/telemetry_store.h"
#include "ui/texts/window_texts.h"

class QLabel;
class QLineEdit;

namespace kestrovan::ui {

// A BusTime as the window shows it in days and clock time, "13d 22:15:40"
// (also in the brackets of the BusTime box): its seconds, or empty when the
// text is not that form or a field is out of range.
std::optional<std::int32_t> ParseDayTime(const QString& text);

// What Go to Frame makes of a typed text: the frame to show, or why the text
// names none (for the user).
struct FrameChoice {
  std::optional<int> Frame;
  QString Problem;  // set when there is no frame
};

// The forms taken:
//   "12", "#12"         frame 12, when the log has it;
//   "1203408 s" ("sec", "seconds"), "13d 22:16:48", or the BusTime box's
//   own text "1203408 sec   [13d 22:16:48]": the frame nearest that BusTime
//   (the first of equally near ones), when it lies within the log's BusTimes;
//   a bare number above 999, which can be no frame number of the window, is
//   a BusTime in seconds too.
// A bare number that is not a frame of the log (0, or 121 of 120 frames)
// names no frame: it is never taken for a BusTime.
//   "2026-12-01 10:14" (also with seconds, or a T): the frame received
//   nearest that UTC time, when the frames have receive times (an archive)
//   and the time (its whole minute, or day, when typed without seconds)
//   meets the span in which they were received.
FrameChoice FindFrame(const FrameIndex& frames, const QString& text);

// The examples the dialog and its messages give: the last frame, its
// BusTime, and the minute the last frame was received; placeholders when
// there are no frames.
GoToFrameExamples ExamplesOf(const FrameIndex& frames);
FrameChoice FindFrame(const kestrovan::TelemetryStore& store, const QString& text);

// Go to Frame (Ctrl+G): a small window that is not modal, with a box for a
// frame number or a BusTime. Enter shows the frame and closes it; a text
// that names no frame keeps it open with the reason.
class GoToFrameDialog : public QDialog {
  Q_OBJECT
 public:
  // `frames` is asked at every Enter, so frames that came meanwhile count.
  GoToFrameDialog(QWidget* parent, std::function<FrameIndex()> frames,
                  std::function<void(int)> show);

  void accept() override;

 protected:
  // The examples follow the frames shown at the time.
  void showEvent(QShowEvent* event) override;

 private:
  std::function<FrameIndex()> frames_;
  std::function<void(int)> show_;
  QLabel* prompt_ = nullptr;
  QLineEdit* input_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace kestrovan::ui
