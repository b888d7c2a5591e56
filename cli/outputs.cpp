/*
 * Turns decode callbacks into text held in pending_ and hands it to each output's OutputTarget;
 * subclasses supply the header, each frame's text, the closing and the text for a stream that goes
 * on. Started writes the header once, then going-on text for each later log; FrameDecoded flushes
 * at kWriteSize or on every frame while following. FrameReplaced cuts a file back to where the
 * last frame began and writes it again. ProgressLine prints a percentage line on the error stream.
 */
#include "cli/outputs.h"

#include "report/csv.h"
#include "report/limit_texts.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

// Progress appears only for logs above 4 MiB and is redrawn after each further 1 MiB read.
constexpr std::uint64_t kProgressThreshold = 4 * 1024 * 1024;
constexpr std::uint64_t kProgressStep = 1024 * 1024;
// Outputs go to the system in writes of about this size.
constexpr std::size_t kWriteSize = 1024 * 1024;

}  // namespace

std::string BatchOutput::Name() const {
  return path_.IsStandardStream() ? "standard output" : path_.Bytes();
}

void BatchOutput::Restart() {
  WritePending();
  // Pending text is written first so that cutting to zero removes all of it.
  if (target_.Rewindable() && target_.TruncateTo(0)) {
    headerWritten_ = false;
    frames_ = 0;
    numberOffset_ = 0;
    staleFrame_ = false;
  } else {
    // A stream keeps counting: after 250 frames, the new log's frame 1 is written as 251.
    numberOffset_ = frames_;
  }
  // Reset so that a replacement cannot match a frame number of the replaced log.
  lastNumber_ = 0;
}

void BatchOutput::Started(const BytePath&) {
  if (headerWritten_) {
    // A stream going on after a replaced log (a file starts again).
    AppendGoingOn(pending_);
    return;
  }
  headerWritten_ = true;
  AppendHeader(pending_);
}

void BatchOutput::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  lastNumber_ = number;
  // Bytes already written plus those still pending give where this frame's text will begin in the
  // file.
  lastFrameStart_ = target_.Size() + pending_.Size();
  AppendFrame(pending_, numberOffset_ + number, frame);
  ++frames_;
  if (flushEachFrame_ || pending_.Size() >= kWriteSize) WritePending();
}

void BatchOutput::FrameReplaced(std::uint64_t number, const FrameRecord& frame) {
  // Only the last frame can come from a line that was not whole; a file
  // ends in its block or row, which is cut off and written again.
  if (number != lastNumber_ || !target_.Rewindable()) {
    staleFrame_ = true;
    return;
  }
  WritePending();
  if (!target_.TruncateTo(lastFrameStart_)) return;
  AppendFrame(pending_, numberOffset_ + number, frame);
  WritePending();
}

void BatchOutput::Finished() {
  AppendClosing(pending_);
  WritePending();
}

void BatchOutput::WritePending() {
  if (pending_.Empty()) return;
  const std::uint64_t before = target_.Size();
  // A failed write leaves whole blocks and rows: what went out of this
  // piece is cut off again.
  if (!target_.Write(pending_.View()) && target_.Rewindable()) target_.TruncateTo(before);
  // Pending text is dropped even after a failure, since the target refuses every later write.
  pending_.Clear();
}

void ReportOutput::AppendHeader(TextBuffer& out) {
  out.Append(ReportHeader());
}

void ReportOutput::AppendFrame(TextBuffer& out, std::uint64_t, const FrameRecord& frame) {
  blocks_.Append(out, frame);
}

void CsvOutput::AppendHeader(TextBuffer& out) {
  std::string header = CsvHeader(DefaultChannels(), columns_);
  // The title is added only with limits, matching the cell AppendFrame adds to each row.
  if (limits_ != nullptr) AddLimitsColumnTitle(header);
  out.Append(header);
}

void CsvOutput::AppendFrame(TextBuffer& out, std::uint64_t number, const FrameRecord& frame) {
  row_.clear();
  AppendCsvRow(row_, number, frame, receipts_.Current(), columns_);
  if (limits_ != nullptr) {
    const EpisodeTracker& tracker = limits_->Tracker();
    AddFrameLimitsCell(row_, tracker.Verdicts(), tracker.LastJudged(), tracker.Beyond());
  }
  out.Append(row_);
}

void ViolationsOutput::AppendHeader(TextBuffer& out) {
  out.Append(ViolationsCsvHeader());
}

void ViolationsOutput::AppendFrame(TextBuffer& out, std::uint64_t, const FrameRecord&) {
  // Rows for the episodes the limits check reports closed, as it heard this frame first.
  AppendRows(out, limits_.Closed());
}

void ViolationsOutput::AppendClosing(TextBuffer& out) {
  AppendRows(out, limits_.ClosedAtEnd());
}

void ViolationsOutput::AppendGoingOn(TextBuffer& out) {
  AppendRows(out, limits_.ClosedAtReplacement());
}

void ViolationsOutput::AppendRows(TextBuffer& out, std::span<const Episode> episodes) {
  if (episodes.empty()) return;
  row_.clear();
  for (const Episode& episode : episodes) AppendViolationRow(row_, episode);
  out.Append(row_);
}

ProgressLine::ProgressLine(std::FILE* err, std::uint64_t totalBytes)
    : err_(err), enabled_(totalBytes > kProgressThreshold), total_(totalBytes) {}

void ProgressLine::Progress(const LogCounts& counts) {
  if (!enabled_ || counts.BytesRead < next_) return;
  next_ = counts.BytesRead + kProgressStep;
  std::fprintf(err_, "\rDecoding: %3d%%  %llu frames",
               static_cast<int>(std::min<std::uint64_t>(counts.BytesRead * 100 / total_, 100)),
               static_cast<unsigned long long>(counts.FrameLines));
  std::fflush(err_);
}

void ProgressLine::Finished() {
  // next_ above zero means a line was printed; the carriage return and erase sequence clear it.
  if (enabled_ && next_ > 0) std::fprintf(err_, "\r\033[K");
}

}  // namespace kestrovan
