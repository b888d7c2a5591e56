#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "passes/pass_table.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui {

// What one station received of a document's frames.
struct StationCoverageRow {
  std::string Station;  // "" for a station nobody named
  std::uint64_t Passes = 0;
  std::uint64_t Frames = 0;    // each frame once, however often it received it
  std::uint64_t OnlyHere = 0;  // frames no other station received
};

struct StationCoverage {
  std::vector<StationCoverageRow> Stations;  // in the order the document names them
  std::uint64_t Frames = 0;                  // frames any station received
};

// Every station of the document's frames, whatever stations it shows, with
// its passes (`gapSeconds` apart at least), frames and frames only it received.
StationCoverage CoverageOf(ShownDocument& document,
                           kestrovan::UtcSeconds gapSeconds = kestrovan::kDefaultPassGapSeconds);

}  // namespace kestrovan::ui
