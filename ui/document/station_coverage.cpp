#include "ui/document/station_coverage.h"

#include <cstddef>
#include <limits>
#include <unordered_map>

namespace kestrovan::ui {

namespace {
constexpr std::uint32_t kNobody = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kSeveral = kNobody - 1;
}  // namespace

StationCoverage CoverageOf(ShownDocument& document, kestrovan::UtcSeconds gapSeconds) {
  const ShownReceptions shown = document.Receptions();
  const kestrovan::Receptions& receptions = shown.Receptions;
  StationCoverage coverage;
  coverage.Stations.resize(receptions.Stations.size());
  std::unordered_map<std::string, std::size_t> rowOf;
  for (std::size_t s = 0; s < receptions.Stations.size(); ++s) {
    coverage.Stations[s].Station = receptions.Stations[s];
    rowOf.emplace(receptions.Stations[s], s);
  }
  for (const kestrovan::Pass& pass : kestrovan::MakePasses(receptions, gapSeconds).Passes) {
    if (const auto row = rowOf.find(pass.Station); row != rowOf.end()) {
      ++coverage.Stations[row->second].Passes;
    }
  }
  // Per frame the one station that received it, or several: a station's
  // frames count each frame once, and one received by a single station is
  // that station's alone. Each station's frames are marked in its own bits.
  std::vector<std::uint32_t> receivedBy(receptions.FrameCount, kNobody);
  std::vector<std::vector<bool>> stationHas(receptions.Stations.size(),
                                            std::vector<bool>(receptions.FrameCount, false));
  for (const kestrovan::Reception& reception : receptions.List) {
    if (reception.Frame >= receptions.FrameCount ||
        reception.Station >= receptions.Stations.size()) {
      continue;
    }
    auto has = stationHas[reception.Station][reception.Frame];
    if (has) continue;
    has = true;
    ++coverage.Stations[reception.Station].Frames;
    std::uint32_t& by = receivedBy[reception.Frame];
    by = by == kNobody ? reception.Station : kSeveral;
  }
  for (const std::uint32_t by : receivedBy) {
    if (by == kNobody) continue;
    ++coverage.Frames;
    if (by != kSeveral) ++coverage.Stations[by].OnlyHere;
  }
  return coverage;
}

}  // namespace kestrovan::ui
