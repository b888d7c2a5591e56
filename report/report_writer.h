#pragma once

#include <optional>
#include <span>
#include <string>

#include "decoder/decoder.h"
#include "report/number_format.h"

namespace kestrovan {

// The window's TLM report, written as a decode run goes: the header when the
// log is opened, one block after each frame, from the record it is handed.
// The file is opened and closed for every write, so after each frame it
// holds complete blocks. A report that cannot be written never stops the
// run: the writer gives up for that run and its status text says why.
//
// The writer lives as long as the window: it holds the Write TLM File flag
// (on at every start) and the path of the last report it started.
class ReportWriter : public DecodeObserver {
 public:
  explicit ReportWriter(const ChannelTable& channels,
                        char decimalSeparator = UserDecimalSeparator());

  // Read at the start of a run and again at every frame.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The report of the last run that started one (empty before).
  const BytePath& TlmPath() const { return tlmPath_; }

  void Started(const BytePath& log) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override {}

  // Writes the report of the last run anew from `frames` (1..count): a frame
  // decoded from half a line was decoded again from the whole one.
  void Rewrite(std::span<const FrameRecord> frames);

  // The text for the window's status line after the last notification
  // ("N frames saved to PATH", or why there is no report); nothing while the
  // flag is off.
  const std::optional<std::string>& Status() const { return status_; }
  bool Failed() const { return failed_; }

 private:
  void Fail(const FileError& error);

  const ChannelTable& channels_;
  char decimalSeparator_;
  bool enabled_ = true;
  BytePath tlmPath_;
  bool started_ = false;
  bool failed_ = false;
  std::optional<std::string> status_;
  std::string block_;  // reused for every frame
};

}  // namespace kestrovan
