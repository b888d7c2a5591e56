#pragma once

#include <vector>

#include "passes/pass_table.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui {

// One pass of a document, with where its frames stand in the document.
struct ShownPass {
  kestrovan::Pass Row;
  // The number of the pass's first frame (its AOS) in the document; 0 when
  // the document does not show it.
  int First = 0;
  // The numbers of every frame of the pass, ascending.
  std::vector<int> Numbers;
};

struct ShownPasses {
  std::vector<ShownPass> Passes;  // in order of AOS (passes by BusTime: in log order)
  std::vector<QString> Stations;  // every station with a pass, in order of first pass
  bool ByBusTime = false;
  std::uint64_t FramesWithoutTime = 0;
};

// The passes of the document's frames, `gapSeconds` apart at least: those of
// the stations it shows.
ShownPasses PassesOf(ShownDocument& document,
                     kestrovan::UtcSeconds gapSeconds = kestrovan::kDefaultPassGapSeconds);

}  // namespace kestrovan::ui
