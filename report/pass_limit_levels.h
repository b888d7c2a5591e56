#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "limits/limit_set.h"
#include "passes/pass_table.h"

namespace kestrovan {

// The pass table's last column with limits: each pass's worst limit level
// ("within", "yellow", "red"), the worst of the levels of the frames its
// receptions hold. `passOf` is what MakePasses told for each reception of
// `receptions`; `levelOf(f)` is the level of frame f (Reception::Frame), as
// the episodes count it (with persistence). A reception in no pass counts
// for none.
void FillWorstLimitLevels(PassTable& table, const Receptions& receptions,
                          std::span<const std::uint32_t> passOf,
                          const std::function<Level(std::uint32_t frame)>& levelOf);

}  // namespace kestrovan
