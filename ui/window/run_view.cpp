#include "ui/window/run_view.h"

#include <QLineEdit>
#include <QWidget>

#include "report/report_writer.h"
#include "ui/store/telemetry_store.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/text_fitting.h"
#include "ui/window/status_line.h"

namespace kestrovan::ui {

RunView::RunView(Window window, const kestrovan::ReportWriter& writer)
    : window_(std::move(window)),
      writer_(writer),
      repaint_({window_.StatusBox, window_.FrameTextBox}),
      messageBefore_(window_.Status->Message()) {}

void RunView::Started(const kestrovan::BytePath& log) {
  window_.Reset();
  ShowText(window_.FrameTextBox, DisplayText(log.Bytes()));
  window_.WaitPointer(true);
  // The notes of the last log's frame and report do not hold for this one.
  window_.Status->SetFrameNote(QString());
  window_.Status->SetProblem(QString());
  ShowReportStatus();
  // The whole window once, in case a dialog has just left it.
  window_.Whole->repaint();
  repaint_.Paint();
}

void RunView::FrameDecoded(std::uint64_t number, const kestrovan::FrameRecord&) {
  // Past the first places, Progress tells how far the run is.
  if (number > static_cast<std::uint64_t>(kestrovan::kLogFramePlaces)) return;
  // Every frame's status reaches the line; how it is shown (its start in
  // view, a tooltip when it is too long) only matters when it is painted.
  if (!repaint_.Due()) {
    if (writer_.Status()) window_.Status->SetMessageQuietly(ReportStatus());
    return;
  }
  ShowReportStatus();
  repaint_.Paint();
}

void RunView::Progress(const kestrovan::LogCounts& counts) {
  window_.Status->ShowMessage(RunningStatus(ReportStatus(), counts.FrameLines));
  repaint_.Paint();
}

void RunView::Finished() {
  // With the report flag off the status line shows the count only while
  // the run lasts, and keeps its text.
  if (!ShowReportStatus()) window_.Status->ShowMessage(messageBefore_);
}

QString RunView::ReportStatus() const {
  const auto& status = writer_.Status();
  return status ? DisplayText(*status) : QString();
}

bool RunView::ShowReportStatus() {
  if (!writer_.Status()) return false;
  window_.Status->ShowMessage(ReportStatus());
  return true;
}

}  // namespace kestrovan::ui
