#pragma once

#include <optional>
#include <string>

#include "decoder/decoder.h"

namespace kestrovan {

// The report's part of the program-wide settings: the Write TLM File flag
// (on at every start) and the report path of the last run that wrote one.
struct ReportSettings {
  bool Enabled = true;
  std::string TlmPath;
};

// Writes the TLM report of one decode run as the run goes: the header when
// the log is opened, one block after each frame. The file is opened and
// closed for every write, so after each frame it holds complete blocks.
// A report that cannot be written never stops the run: the writer gives up
// for that run and its status text says why.
class ReportWriter : public DecodeObserver {
 public:
  ReportWriter(const TelemetryStore& store, ReportSettings& settings, char decimalSeparator);

  void Started(const std::string& logPath) override;
  void FrameDecoded(int frameNumber) override;
  void Finished() override {}

  // The text for the window's status line after the last notification
  // ("N frames saved to PATH", or why there is no report); nothing while the
  // flag is off.
  const std::optional<std::string>& Status() const { return status_; }
  bool Failed() const { return failed_; }

 private:
  void Fail(const std::string& why);

  const TelemetryStore& store_;
  ReportSettings& settings_;
  char decimalSeparator_;
  bool started_ = false;
  bool failed_ = false;
  std::optional<std::string> status_;
};

}  // namespace kestrovan
