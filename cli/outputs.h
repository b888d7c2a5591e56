#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "archive/frame_receipts.h"
#include "cli/limits_check.h"
#include "cli/output_target.h"
#include "decoder/log_decoder.h"
#include "report/csv.h"
#include "report/text_buffer.h"
#include "report/tlm_report.h"

namespace kestrovan {

// One output of the batch decoder (the report or the CSV), fed by the decode
// run and written in large pieces; while a log is followed, frame by frame.
class BatchOutput : public DecodeObserver {
 public:
  explicit BatchOutput(BytePath path) : path_(std::move(path)) {}

  const BytePath& Path() const { return path_; }
  std::string Name() const;
  OutputTarget& Target() { return target_; }

  // While a log is followed, every frame goes out at once, so that a reader
  // at the other end of a pipe sees it as it arrives, and a failed write
  // leaves whole frames only.
  void SetFlushEachFrame(bool on) { flushEachFrame_ = on; }

  // The followed log was replaced. A file starts again with the new log; a
  // stream goes on: no second header, the CSV's frame numbers keep counting.
  void Restart();

  // The frames the output holds.
  std::uint64_t Frames() const { return frames_; }
  // A frame it holds was decoded again and could not be rewritten in place
  // (a stream cannot be taken back).
  bool HoldsStaleFrame() const { return staleFrame_; }
  bool Failed() const { return target_.Error().has_value() || target_.Interrupted(); }

  void Started(const BytePath&) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override;
  // A receive time comes from the run's FrameReceipts, never from a line.
  bool ReadsLineHeads() const override { return false; }

 protected:
  virtual void AppendHeader(TextBuffer& out) = 0;
  virtual void AppendFrame(TextBuffer& out, std::uint64_t number, const FrameRecord& frame) = 0;
  // What goes out when the run is finished, after the last frame.
  virtual void AppendClosing(TextBuffer&) {}
  // What a stream that goes on after a replaced log adds before the new
  // log's first frame.
  virtual void AppendGoingOn(TextBuffer&) {}

 private:
  void WritePending();

  BytePath path_;
  OutputTarget target_;
  TextBuffer pending_;
  bool flushEachFrame_ = false;
  bool headerWritten_ = false;
  bool staleFrame_ = false;
  std::uint64_t frames_ = 0;
  // Frame numbers of the log as written: a stream goes on counting after a
  // replaced log.
  std::uint64_t numberOffset_ = 0;
  std::uint64_t lastNumber_ = 0;      // the log's number of the last frame written
  std::uint64_t lastFrameStart_ = 0;  // where that frame's block or row begins
};

class ReportOutput final : public BatchOutput {
 public:
  ReportOutput(BytePath path, char decimalSeparator)
      : BatchOutput(std::move(path)), blocks_(DefaultChannels(), decimalSeparator) {}

 private:
  void AppendHeader(TextBuffer& out) override;
  void AppendFrame(TextBuffer& out, std::uint64_t number, const FrameRecord& frame) override;
  FrameBlockWriter blocks_;
};

class CsvOutput final : public BatchOutput {
 public:
  // `receipts` tells each frame's receive time and stations, `limits` (when
  // given) its limits column at the end of each row: both listen to the run
  // before this output.
  CsvOutput(BytePath path, CsvColumns columns, const FrameReceipts& receipts,
            const LimitsCheck* limits = nullptr)
      : BatchOutput(std::move(path)), columns_(columns), receipts_(receipts), limits_(limits) {}

 private:
  void AppendHeader(TextBuffer& out) override;
  void AppendFrame(TextBuffer& out, std::uint64_t number, const FrameRecord& frame) override;
  CsvColumns columns_;
  const FrameReceipts& receipts_;
  const LimitsCheck* limits_;
  std::string row_;  // reused for every frame
};

// --violations: one CSV row per episode, written when the episode closes
// (the limits check hears each frame before this output does).
class ViolationsOutput final : public BatchOutput {
 public:
  ViolationsOutput(BytePath path, const LimitsCheck& limits)
      : BatchOutput(std::move(path)), limits_(limits) {}

 private:
  void AppendHeader(TextBuffer& out) override;
  void AppendFrame(TextBuffer& out, std::uint64_t number, const FrameRecord& frame) override;
  void AppendClosing(TextBuffer& out) override;
  void AppendGoingOn(TextBuffer& out) override;
  void AppendRows(TextBuffer& out, std::span<const Episode> episodes);
  const LimitsCheck& limits_;
  std::string row_;
};

// "Decoding:  42%  123456 frames" on a terminal, for logs large enough to wait for.
class ProgressLine final : public DecodeObserver {
 public:
  ProgressLine(std::FILE* err, std::uint64_t totalBytes);
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {}
  void Progress(const LogCounts& counts) override;
  void Finished() override;
  bool ReadsLineHeads() const override { return false; }

 private:
  std::FILE* err_;
  bool enabled_;
  std::uint64_t total_;
  std::uint64_t next_ = 0;
};

}  // namespace kestrovan
