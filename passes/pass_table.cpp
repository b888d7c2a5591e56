#include "passes/pass_table.h"

#include <algorithm>

namespace kestrovan {

bool IsPassBreak(double previousBusTime, double busTime) {
  return busTime < previousBusTime || busTime - previousBusTime > kPassBreakSeconds;
}

namespace {

// A pass being made, with what the table needs but does not show.
struct PassInMaking {
  Pass Row;
  std::uint32_t Station = 0;
  UtcSeconds Start = 0;  // for overlaps: AOS, or nothing to compare by BusTime
  UtcSeconds End = 0;
  std::uint32_t Made = 0;  // its place before the passes are put in order of AOS
};

// Each station's receptions in the order to walk them: by receive time
// (stable, so a text log's order stays among equal times), each frame once.
std::vector<std::vector<const Reception*>> ByStation(const Receptions& receptions, bool byTime,
                                                     std::uint64_t& withoutTime) {
  std::vector<std::vector<const Reception*>> stations(receptions.Stations.size());
  for (const Reception& r : receptions.List) {
    if (r.Station >= stations.size()) stations.resize(r.Station + 1);
    if (byTime && !r.Received) {
      ++withoutTime;
      continue;
    }
    stations[r.Station].push_back(&r);
  }
  // The frames a station has already received: its number + 1 marks them.
  std::vector<std::uint32_t> seenBy(receptions.FrameCount, 0);
  for (std::uint32_t s = 0; s < stations.size(); ++s) {
    auto& list = stations[s];
    if (byTime) {
      std::stable_sort(list.begin(), list.end(), [](const Reception* a, const Reception* b) {
        return *a->Received < *b->Received;
      });
    }
    std::erase_if(list, [&seenBy, s](const Reception* r) {
      if (r->Frame >= seenBy.size()) return false;
      if (seenBy[r->Frame] == s + 1) return true;
      seenBy[r->Frame] = s + 1;
      return false;
    });
  }
  return stations;
}

// How many stations received each frame (in the passes).
std::vector<std::uint8_t> StationsPerFrame(
    const std::vector<std::vector<const Reception*>>& stations, std::uint32_t frameCount) {
  std::vector<std::uint8_t> count(frameCount, 0);
  for (const auto& list : stations) {
    for (const Reception* r : list) {
      if (r->Frame < count.size() && count[r->Frame] < 2) ++count[r->Frame];
    }
  }
  return count;
}

void CloseOverlaps(std::vector<PassInMaking>& passes) {
  // In order of AOS: a later pass overlaps an earlier one when it begins
  // before that one's LOS. Each holds the passes (their index) of the other
  // stations it overlaps, earlier ones first: the order of AOS.
  std::vector<std::vector<std::size_t>> overlapping(passes.size());
  auto add = [&passes](std::vector<std::size_t>& list, std::size_t pass) {
    for (std::size_t other : list) {
      if (passes[other].Station == passes[pass].Station) return;
    }
    list.push_back(pass);
  };
  for (std::size_t i = 0; i < passes.size(); ++i) {
    for (std::size_t j = i + 1; j < passes.size() && passes[j].Start <= passes[i].End; ++j) {
      if (passes[j].Station == passes[i].Station) continue;
      add(overlapping[i], j);
      add(overlapping[j], i);
    }
  }
  for (std::size_t i = 0; i < passes.size(); ++i) {
    std::sort(overlapping[i].begin(), overlapping[i].end());
    for (std::size_t other : overlapping[i]) {
      passes[i].Row.OverlappingStations.push_back(passes[other].Row.Station);
    }
  }
}

}  // namespace

PassTable MakePasses(const Receptions& receptions, UtcSeconds gapSeconds,
                     std::vector<std::uint32_t>* passOfReception) {
  PassTable table;
  table.ByBusTime = std::none_of(receptions.List.begin(), receptions.List.end(),
                                 [](const Reception& r) { return r.Received.has_value(); });
  const bool byTime = !table.ByBusTime;
  const auto stations = ByStation(receptions, byTime, table.FramesWithoutTime);
  const std::vector<std::uint8_t> stationsOfFrame =
      StationsPerFrame(stations, receptions.FrameCount);

  std::vector<PassInMaking> passes;
  // Each reception's pass, by its place in making until the passes are in order.
  if (passOfReception != nullptr) passOfReception->assign(receptions.List.size(), kInNoPass);
  for (std::uint32_t s = 0; s < stations.size(); ++s) {
    const std::string name = s < receptions.Stations.size() ? receptions.Stations[s] : "";
    const Reception* previous = nullptr;
    for (const Reception* r : stations[s]) {
      // How far this frame lies from the one before: seconds of receive time,
      // or of BusTime.
      const std::int64_t step = previous == nullptr ? 0
                                : byTime
                                    ? *r->Received - *previous->Received
                                    : static_cast<std::int64_t>(r->BusTime) - previous->BusTime;
      const bool breaks = previous == nullptr ||
                          (byTime ? step > gapSeconds : IsPassBreak(previous->BusTime, r->BusTime));
      if (breaks) {
        PassInMaking& p = passes.emplace_back();
        p.Station = s;
        p.Made = static_cast<std::uint32_t>(passes.size() - 1);
        p.Row.Station = name;
        if (receptions.CutFramesKnown) p.Row.CutFrames = 0;
        p.Row.FirstFrame = r->Frame;
        if (byTime) {
          p.Row.Aos = r->Received;
          p.Start = *r->Received;
        }
      } else if (step > kCountedGapSeconds) {
        ++passes.back().Row.GapsOverAMinute;
      }
      Pass& row = passes.back().Row;
      ++row.Frames;
      if (r->Frame >= stationsOfFrame.size() || stationsOfFrame[r->Frame] <= 1)
        ++row.FramesOnlyHere;
      if (r->Cut && row.CutFrames) ++*row.CutFrames;
      row.LastFrame = r->Frame;
      if (byTime) {
        row.Los = r->Received;
        passes.back().End = *r->Received;
        row.DurationSeconds = *row.Los - *row.Aos;
      } else if (!breaks) {
        row.DurationSeconds += step;
      }
      if (passOfReception != nullptr) {
        (*passOfReception)[static_cast<std::size_t>(r - receptions.List.data())] =
            passes.back().Made;
      }
      previous = r;
    }
  }
  if (byTime) {
    std::stable_sort(passes.begin(), passes.end(),
                     [](const PassInMaking& a, const PassInMaking& b) {
                       if (a.Start != b.Start) return a.Start < b.Start;
                       return a.Row.Station < b.Row.Station;
                     });
    CloseOverlaps(passes);
  }
  if (passOfReception != nullptr) {
    std::vector<std::uint32_t> placeOf(passes.size());
    for (std::uint32_t i = 0; i < passes.size(); ++i) placeOf[passes[i].Made] = i;
    for (std::uint32_t& pass : *passOfReception) {
      if (pass != kInNoPass) pass = placeOf[pass];
    }
  }
  table.Passes.reserve(passes.size());
  for (PassInMaking& p : passes) {
    table.Passes.push_back(std::move(p.Row));
    table.Passes.back().Number = table.Passes.size();
  }
  return table;
}

void KeepStationsPasses(PassTable& table, const std::vector<std::string>& stations) {
  std::erase_if(table.Passes, [&stations](const Pass& pass) {
    return std::find(stations.begin(), stations.end(), pass.Station) == stations.end();
  });
}

}  // namespace kestrovan
