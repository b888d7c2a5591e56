#include "report/report_writer.h"

#include "report/output_file.h"
#include "report/tlm_report.h"

namespace kestrovan {

ReportWriter::ReportWriter(const TelemetryStore& store, ReportSettings& settings,
                           char decimalSeparator)
    : store_(store), settings_(settings), decimalSeparator_(decimalSeparator) {}

void ReportWriter::Fail(const std::string& why) {
  failed_ = true;
  status_ = "Report not written: " + why;
}

void ReportWriter::Started(const std::string& logPath) {
  if (!settings_.Enabled) return;
  started_ = true;
  settings_.TlmPath = ReportPathFor(logPath);
  // A log named *.tlm would be emptied by its own report before it is read.
  if (settings_.TlmPath == logPath || IsSameFile(settings_.TlmPath, logPath)) {
    Fail(settings_.TlmPath + " is the log itself");
    return;
  }
  if (std::string error =
          WriteWholeFile(settings_.TlmPath, ReportHeader(), OutputFile::Mode::Replace);
      !error.empty()) {
    Fail(settings_.TlmPath + ": " + error);
  }
}

void ReportWriter::FrameDecoded(int frameNumber) {
  if (!settings_.Enabled || !started_ || failed_) return;
  const FrameRecord& frame = store_.Frames[static_cast<std::size_t>(frameNumber)];
  if (std::string error =
          WriteWholeFile(settings_.TlmPath, FrameBlock(frame, store_.Channels, decimalSeparator_),
                         OutputFile::Mode::Append);
      !error.empty()) {
    Fail(settings_.TlmPath + ": " + error);
    return;
  }
  status_ = std::to_string(store_.FrameCount) + " frames saved to " + settings_.TlmPath;
}

}  // namespace kestrovan
