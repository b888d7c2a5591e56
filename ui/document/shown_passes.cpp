#include "ui/document/shown_passes.h"

#include <algorithm>
#include <cstddef>

namespace kestrovan::ui {

ShownPasses PassesOf(ShownDocument& document, kestrovan::UtcSeconds gapSeconds) {
  const ShownReceptions shown = document.Receptions();
  std::vector<std::uint32_t> passOf;
  kestrovan::PassTable table = kestrovan::MakePasses(shown.Receptions, gapSeconds, &passOf);

  auto numberOf = [&shown](std::uint32_t frame) {
    if (shown.NumberOf.empty()) return static_cast<int>(frame) + 1;
    return frame < shown.NumberOf.size() ? shown.NumberOf[frame] : 0;
  };
  ShownPasses passes;
  passes.ByBusTime = table.ByBusTime;
  passes.FramesWithoutTime = table.FramesWithoutTime;
  passes.Passes.resize(table.Passes.size());
  for (std::size_t i = 0; i < table.Passes.size(); ++i) {
    ShownPass& pass = passes.Passes[i];
    pass.Row = std::move(table.Passes[i]);
    pass.First = numberOf(pass.Row.FirstFrame);
    pass.Numbers.reserve(pass.Row.Frames);
  }
  const auto& list = shown.Receptions.List;
  for (std::size_t r = 0; r < list.size(); ++r) {
    if (passOf[r] == kestrovan::kInNoPass) continue;
    if (const int n = numberOf(list[r].Frame); n > 0) passes.Passes[passOf[r]].Numbers.push_back(n);
  }
  // The passes of stations the document hides are left out; those shown
  // keep what they counted of every station (frames only here, overlaps).
  const StationChoice stations = document.ShownStations();
  std::erase_if(passes.Passes,
                [&stations](const ShownPass& pass) { return !stations.Shows(pass.Row.Station); });
  for (ShownPass& pass : passes.Passes) {
    std::sort(pass.Numbers.begin(), pass.Numbers.end());
    const QString station = QString::fromStdString(pass.Row.Station);
    if (std::find(passes.Stations.begin(), passes.Stations.end(), station) ==
        passes.Stations.end()) {
      passes.Stations.push_back(station);
    }
  }
  return passes;
}

}  // namespace kestrovan::ui
