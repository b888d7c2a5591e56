#include "report/report_writer.h"

#include "report/output_file.h"
#include "report/tlm_report.h"

namespace kestrovan {

ReportWriter::ReportWriter(const ChannelTable& channels, char decimalSeparator)
    : channels_(channels), decimalSeparator_(decimalSeparator) {}

void ReportWriter::Fail(const FileError& error) {
  failed_ = true;
  status_ = "Report not written: " + error.Text();
}

void ReportWriter::Started(const BytePath& log) {
  started_ = false;
  failed_ = false;
  status_.reset();
  if (!enabled_) return;
  started_ = true;
  tlmPath_ = ReportPathFor(log);
  if (FileResult error = RefuseToWriteOverLog(tlmPath_, log)) {
    Fail(*error);
    return;
  }
  if (FileResult error = WriteWholeFile(tlmPath_, ReportHeader(), OutputFile::Mode::Replace)) {
    Fail(*error);
    return;
  }
  status_ = FramesSavedText(0, tlmPath_.Bytes());
}

void ReportWriter::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  if (!enabled_ || !started_ || failed_) return;
  block_.clear();
  AppendFrameBlock(block_, frame, channels_, decimalSeparator_);
  if (FileResult error = WriteWholeFile(tlmPath_, block_, OutputFile::Mode::Append)) {
    Fail(*error);
    return;
  }
  status_ = FramesSavedText(number, tlmPath_.Bytes());
}

void ReportWriter::Rewrite(std::span<const FrameRecord> frames) {
  if (!enabled_ || !started_ || failed_) return;
  std::string report = ReportHeader();
  for (const FrameRecord& frame : frames) {
    AppendFrameBlock(report, frame, channels_, decimalSeparator_);
  }
  if (FileResult error = WriteWholeFile(tlmPath_, report, OutputFile::Mode::Replace)) {
    Fail(*error);
  }
}

}  // namespace kestrovan
