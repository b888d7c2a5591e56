#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "limits/limit_set.h"
#include "passes/pass_table.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui {

// What a pass is known by, whatever frames come before it or which file is
// shown: its station and its AOS (a pass found by BusTime: its first BusTime).
struct PassIdentity {
  std::string Station;
  bool ByBusTime = false;
  double Start = 0;
  bool operator==(const PassIdentity&) const = default;
};

// One pass of a document, with where its frames stand in the document.
struct ShownPass {
  PassIdentity Identity;
  kestrovan::Pass Row;
  // The number of the pass's first frame (its AOS) in the document; 0 when
  // the document does not show it.
  int First = 0;
  // The numbers of every frame of the pass, ascending.
  std::vector<int> Numbers;
  // Per number, when the pass's station received that frame: seconds since
  // the pass's AOS; for a pass found by BusTime, its BusTime less the pass's
  // first BusTime.
  std::vector<double> SinceAos;
};

struct ShownPasses {
  std::vector<ShownPass> Passes;  // in order of AOS (passes by BusTime: in log order)
  std::vector<QString> Stations;  // every station with a pass, in order of first pass
  bool ByBusTime = false;
  std::uint64_t FramesWithoutTime = 0;
};

// The passes of the document's frames (those of the stations it shows),
// `gapSeconds` apart at least; with `limits`, each pass's worst limit level
// among the frames the document shows (as the window judges them, with
// persistence).
ShownPasses PassesOf(ShownDocument& document,
                     const std::shared_ptr<const kestrovan::LimitSet>& limits = nullptr,
                     kestrovan::UtcSeconds gapSeconds = kestrovan::kDefaultPassGapSeconds);

// The pass of `passes` known as `identity`, if it is among them.
const ShownPass* FindPass(const ShownPasses& passes, const PassIdentity& identity);

}  // namespace kestrovan::ui
