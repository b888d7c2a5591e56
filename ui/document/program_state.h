#pragma once

#include "archive/frame_receipts.h"
#include "decoder/decoder.h"
#include "report/number_format.h"
#include "report/report_writer.h"

namespace kestrovan::ui {

// Everything the program keeps between two user actions: the frames of the
// last log, the report writer with its flag and the last report's path, and
// the path the Open dialog returned. The channel table is DefaultChannels(). The main window owns
// the one instance and hands it out by reference, so a fresh window starts
// afresh.
struct ProgramState {
  // The user's decimal separator, for the report, the value boxes and the chart.
  const char DecimalSeparator = kestrovan::UserDecimalSeparator();
  kestrovan::TelemetryStore Telemetry;
  // When the stored frames were received, as their lines say (no station).
  kestrovan::FrameReceipts Receipts{std::nullopt, kestrovan::kMaxFrames};
  kestrovan::ReportWriter Report{kestrovan::DefaultChannels(), DecimalSeparator};
  kestrovan::BytePath SelectedFile;
};

}  // namespace kestrovan::ui
