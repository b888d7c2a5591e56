/*
 * Builds the passes the window shows from a document's receptions. MakePasses groups the
 * receptions and notes which pass each one joined. When limits are given, the document's levels
 * set each pass's worst level. Each pass then gathers its frames' document numbers and times since
 * its start, the passes of hidden stations are dropped, and the numbers are sorted. FindPass looks
 * a pass up again by its identity.
 */
#include "ui/document/shown_passes.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "limits/frame_levels.h"
#include "report/pass_limit_levels.h"

namespace kestrovan::ui {

ShownPasses PassesOf(ShownDocument& document,
                     const std::shared_ptr<const kestrovan::LimitSet>& limits,
                     kestrovan::UtcSeconds gapSeconds) {
  const ShownReceptions shown = document.Receptions();
  std::vector<std::uint32_t> passOf;
  kestrovan::PassTable table = kestrovan::MakePasses(shown.Receptions, gapSeconds, &passOf);

  // Turns a frame index into its document number. Frame 4 with an empty NumberOf is number 5; an
  // index past NumberOf's end gives 0.
  auto numberOf = [&shown](std::uint32_t frame) {
    if (shown.NumberOf.empty()) return static_cast<int>(frame) + 1;
    return frame < shown.NumberOf.size() ? shown.NumberOf[frame] : 0;
  };
  // LevelsAgainst returns null for null limits, so without limits no worst levels are filled.
  if (const auto levels = document.LevelsAgainst(limits)) {
    kestrovan::FillWorstLimitLevels(table, shown.Receptions, passOf,
                                    [&levels, &numberOf](std::uint32_t frame) {
                                      // A frame the document does not show (a station
                                      // choice hides it) is not judged: it counts as within.
                                      const int n = numberOf(frame);
                                      return n > 0 && static_cast<std::size_t>(n) <= levels->Count()
                                                 ? levels->Worst[static_cast<std::size_t>(n - 1)]
                                                 : kestrovan::Level::Within;
                                    });
  }
  ShownPasses passes;
  passes.ByBusTime = table.ByBusTime;
  passes.FramesWithoutTime = table.FramesWithoutTime;
  passes.Passes.resize(table.Passes.size());
  for (std::size_t i = 0; i < table.Passes.size(); ++i) {
    ShownPass& pass = passes.Passes[i];
    pass.Row = std::move(table.Passes[i]);
    pass.First = numberOf(pass.Row.FirstFrame);
    pass.Numbers.reserve(pass.Row.Frames);
    pass.SinceAos.reserve(pass.Row.Frames);
  }
  const auto& list = shown.Receptions.List;
  // A pass by BusTime counts from its first reception's BusTime (the list
  // holds a log's receptions in log order).
  std::vector<double> startOf(passes.Passes.size(), -1);
  for (std::size_t r = 0; r < list.size(); ++r) {
    if (passOf[r] == kestrovan::kInNoPass) continue;
    ShownPass& pass = passes.Passes[passOf[r]];
    double& start = startOf[passOf[r]];
    // A negative value means the start is not yet set: the pass's first reception in the list
    // fixes it, and every later reception of that pass measures from it.
    if (start < 0) start = pass.Row.Aos ? static_cast<double>(*pass.Row.Aos) : list[r].BusTime;
    if (const int n = numberOf(list[r].Frame); n > 0) {
      pass.Numbers.push_back(n);
      // A reception without a receive time uses its BusTime: BusTime 1209460 in a pass starting at
      // 1209400 gives 60 s.
      const double at = list[r].Received ? static_cast<double>(*list[r].Received)
                                         : static_cast<double>(list[r].BusTime);
      pass.SinceAos.push_back(at - start);
    }
  }
  for (std::size_t i = 0; i < passes.Passes.size(); ++i) {
    ShownPass& pass = passes.Passes[i];
    // ByBusTime is part of the identity, so an AOS pass and a BusTime pass with the same station
    // and start stay distinct.
    pass.Identity = {pass.Row.Station, !pass.Row.Aos.has_value(), startOf[i]};
  }
  // The passes of stations the document hides are left out; those shown
  // keep what they counted of every station (frames only here, overlaps).
  const StationChoice stations = document.ShownStations();
  std::erase_if(passes.Passes,
                [&stations](const ShownPass& pass) { return !stations.Shows(pass.Row.Station); });
  for (ShownPass& pass : passes.Passes) {
    // List order need not follow document numbers, so Numbers is reordered and SinceAos moved in
    // step; the stable sort keeps equal numbers in list order.
    if (!std::is_sorted(pass.Numbers.begin(), pass.Numbers.end())) {
      std::vector<std::size_t> order(pass.Numbers.size());
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::stable_sort(order.begin(), order.end(), [&pass](std::size_t a, std::size_t b) {
        return pass.Numbers[a] < pass.Numbers[b];
      });
      std::vector<int> numbers;
      std::vector<double> since;
      for (std::size_t i : order) {
        numbers.push_back(pass.Numbers[i]);
        since.push_back(pass.SinceAos[i]);
      }
      pass.Numbers = std::move(numbers);
      pass.SinceAos = std::move(since);
    }
    // Stations is gathered after the hidden passes are dropped, so it names only shown stations.
    const QString station = QString::fromStdString(pass.Row.Station);
    if (std::find(passes.Stations.begin(), passes.Stations.end(), station) ==
        passes.Stations.end()) {
      passes.Stations.push_back(station);
    }
  }
  return passes;
}

const ShownPass* FindPass(const ShownPasses& passes, const PassIdentity& identity) {
  const auto found =
      std::find_if(passes.Passes.begin(), passes.Passes.end(),
                   [&identity](const ShownPass& pass) { return pass.Identity == identity; });
  // The first pass with an equal identity is returned; null when none matches.
  return found != passes.Passes.end() ? &*found : nullptr;
}

}  // namespace kestrovan::ui
