#pragma once

#include <string>

#include "decoder/decoder.h"
#include "report/report_writer.h"

namespace kestrovan::ui {

// Everything the program keeps between two user actions: the channel table
// and frames of the last log, the report flag with the last report's path,
// and the path the Open dialog returned. The main window owns the one
// instance and hands it out by reference, so a fresh window starts afresh.
struct ProgramState {
  kestrovan::TelemetryStore Telemetry;
  kestrovan::ReportSettings Report;
  std::string SelectedFile;
};

}  // namespace kestrovan::ui
