#pragma once

#include <QString>
#include <functional>

#include "decoder/decoder.h"
#include "ui/widgets/throttled_repaint.h"

class QLineEdit;
class QWidget;

namespace kestrovan {
class ReportWriter;
}

namespace kestrovan::ui {

class StatusLine;

// The window's side of a decode run: the log's path in the frame text box,
// the report's status and the count of frame lines read in the status line,
// and the wait pointer. The event loop does not run during a decode, so
// what changes is painted now and then (see ThrottledRepaint). It hears
// every notification after the report writer, so the report's status is
// current when it is shown.
class RunView final : public kestrovan::DecodeObserver {
 public:
  struct Window {
    QWidget* Whole;           // painted once as the run starts
    QLineEdit* FrameTextBox;  // Text3(1)
    QLineEdit* StatusBox;     // Text4
    StatusLine* Status;
    // Resets the window as a run starts, and shows or hides the wait pointer.
    std::function<void()> Reset;
    std::function<void(bool)> WaitPointer;
  };

  RunView(Window window, const kestrovan::ReportWriter& writer);

  void Started(const kestrovan::BytePath& log) override;
  void FrameDecoded(std::uint64_t number, const kestrovan::FrameRecord&) override;
  void Progress(const kestrovan::LogCounts& counts) override;
  void Finished() override;

 private:
  QString ReportStatus() const;
  bool ShowReportStatus();

  Window window_;
  const kestrovan::ReportWriter& writer_;
  ThrottledRepaint repaint_;
  QString messageBefore_;
};

}  // namespace kestrovan::ui
