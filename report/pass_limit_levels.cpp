/*
 * Finds each pass's worst limit level as the largest Level among its receptions' frames, then
 * writes that level's name into the pass table.
 */
#include "report/pass_limit_levels.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrovan {

void FillWorstLimitLevels(PassTable& table, const Receptions& receptions,
                          std::span<const std::uint32_t> passOf,
                          const std::function<Level(std::uint32_t frame)>& levelOf) {
  // A pass that no reception falls in keeps Within.
  std::vector<Level> worst(table.Passes.size(), Level::Within);
  // Counts only receptions present in both lists.
  const std::size_t count = std::min(passOf.size(), receptions.List.size());
  for (std::size_t r = 0; r < count; ++r) {
    const std::uint32_t pass = passOf[r];
    if (pass >= worst.size()) continue;  // kInNoPass
    worst[pass] = std::max(worst[pass], levelOf(receptions.List[r].Frame));
  }
  for (std::size_t p = 0; p < worst.size(); ++p) {
    table.Passes[p].WorstLimitLevel = std::string(LevelName(worst[p]));
  }
}

}  // namespace kestrovan
