// Fuzz target: the pass table over receptions drawn from the input. Every
// frame a station received with a time is in exactly one of that station's
// passes (its first reception of it), and a station's passes never overlap:
// each begins more than the gap after the one before it ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "passes/pass_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint32_t kStations = 4;
constexpr std::uint32_t kFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  if (size < 1) return 0;
  // The gap: from a few seconds to about an hour, around the usual ten minutes.
  const UtcSeconds gap = 1 + static_cast<UtcSeconds>(data[0]) * 15;
  Receptions receptions;
  receptions.Stations = {"AA1", "BB2", "", "DD4"};
  receptions.FrameCount = kFrames;
  receptions.CutFramesKnown = size % 2 == 0;
  // Four bytes a reception: frame, station and flags, and its time (a step
  // of seconds after the reception before it, or none).
  constexpr UtcSeconds kStart = 1796119200;
  UtcSeconds clock = kStart;
  for (std::size_t at = 1; at + 4 <= size; at += 4) {
    Reception& r = receptions.List.emplace_back();
    r.Frame = data[at] % kFrames;
    r.Station = data[at + 1] % kStations;
    r.Cut = (data[at + 1] & 0x10) != 0;
    const int step = (data[at + 2] << 8 | data[at + 3]) - 0x4000;  // back in time too
    clock += step / 16;
    if ((data[at + 1] & 0x20) == 0) r.Received = clock;
    r.BusTime = static_cast<std::uint32_t>(data[at + 2]) * 40 + r.Frame;
  }
  std::vector<std::uint32_t> passOf;
  const PassTable table = MakePasses(receptions, gap, &passOf);
  Check(passOf.size() == receptions.List.size());

  // Per station and frame: the receptions in a pass.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> inPasses;
  std::set<std::pair<std::uint32_t, std::uint32_t>> received;
  std::vector<std::uint64_t> framesOfPass(table.Passes.size(), 0);
  for (std::size_t i = 0; i < receptions.List.size(); ++i) {
    const Reception& r = receptions.List[i];
    const bool counts = table.ByBusTime || r.Received.has_value();
    if (counts) received.insert({r.Station, r.Frame});
    if (passOf[i] == kInNoPass) continue;
    Check(counts);
    Check(passOf[i] < table.Passes.size());
    const Pass& pass = table.Passes[passOf[i]];
    Check(pass.Station == receptions.Stations[r.Station]);
    if (!table.ByBusTime) Check(*pass.Aos <= *r.Received && *r.Received <= *pass.Los);
    ++inPasses[{r.Station, r.Frame}];
    ++framesOfPass[passOf[i]];
  }
  for (const auto& key : received) Check(inPasses[key] == 1);
  std::uint64_t frames = 0;
  for (std::size_t p = 0; p < table.Passes.size(); ++p) {
    Check(table.Passes[p].Frames == framesOfPass[p]);
    Check(table.Passes[p].Frames >= 1);
    Check(table.Passes[p].FramesOnlyHere <= table.Passes[p].Frames);
    Check(table.Passes[p].DurationSeconds >= 0);
    frames += table.Passes[p].Frames;
  }
  Check(frames == received.size());

  // A station's passes, in order of AOS, each after the last one's LOS.
  if (!table.ByBusTime) {
    for (std::size_t p = 0; p < table.Passes.size(); ++p) {
      const Pass& a = table.Passes[p];
      Check(a.Aos && a.Los && *a.Aos <= *a.Los);
      Check(a.DurationSeconds == *a.Los - *a.Aos);
      for (std::size_t q = p + 1; q < table.Passes.size(); ++q) {
        const Pass& b = table.Passes[q];
        Check(*b.Aos >= *a.Aos);
        if (b.Station == a.Station) Check(*b.Aos - *a.Los > gap);
      }
    }
  }
  return 0;
}
