/*
 * Answers a view's order and column reads for only the frames that the chosen stations received,
 * picking them out of the whole archive's order and columns held in memory. LoadOrder refreshes
 * the held archive, asks the archive which frame ids the stations received, and walks the whole
 * order keeping those ids, their positions and their receive times. It also records which held
 * version those positions belong to. Column then maps each shown frame's position into the held
 * column, and refuses as busy once the held version has moved on, so LoadOrder must run again
 * before Column gives values. The shown set found by LoadOrder also narrows FrameLines.
 */
#include "archive/station_filter_reads.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "archive/column_cache.h"

namespace kestrovan {

namespace {

// What the filter holds of the whole archive when no view lends it.
struct WholeColumn {
  std::vector<double> Values;
};
struct WholeFrames {
  std::vector<double> BusTimes;
  std::vector<double> ReceiveTimes;
};

}  // namespace

// cache_ is declared before held_ so that it is built first, because held_ is made over it;
// swapping the two members would hand held_ an unbuilt cache.
class StationFilterReads::OwnHeld {
 public:
  explicit OwnHeld(ArchiveReads& all)
      : cache_({[](int) { return WholeColumn{}; }, [] { return WholeFrames{}; }}),
        held_(cache_, all) {
    // Nothing read yet: the first look reads the order without asking.
    cache_.MarkChanged();
  }
  HeldArchive& Held() { return held_; }

 private:
  ColumnCache<WholeColumn, WholeFrames> cache_;
  HeldColumns<WholeColumn, WholeFrames> held_;
};

StationFilterReads::StationFilterReads(ArchiveReads& all, std::vector<std::string> stations)
    : ForwardedReads(all),
      stations_(std::move(stations)),
      own_(std::make_unique<OwnHeld>(all)),
      held_(own_->Held()) {}

StationFilterReads::StationFilterReads(ArchiveReads& all, std::vector<std::string> stations,
                                       HeldArchive& held)
    : ForwardedReads(all), stations_(std::move(stations)), held_(held) {}

StationFilterReads::~StationFilterReads() = default;

ArchiveRead<ArchiveOrder::Change> StationFilterReads::LoadOrder(ArchiveOrder& order) {
  ArchiveRead<ArchiveOrder::Change> answer;
  // The whole order is brought up to date before positions are taken from it; its error and busy
  // flag pass into the answer, which returns them with no value.
  const ArchiveRead<bool> look = held_.Refresh();
  answer.Error = look.Error;
  answer.Busy = look.Busy;
  if (!answer) return answer;
  // Read again on every call rather than kept, since the set of frames a station received can grow
  // between loads.
  ArchiveRead<std::vector<std::int64_t>> received = all_.FramesReceivedBy(stations_);
  if (!received) {
    answer.Error = std::move(received.Error);
    answer.Busy = received.Busy;
    return answer;
  }
  const ArchiveOrder& whole = held_.Order();
  FrameIdSet shown(received.Value);
  std::vector<std::int64_t> ids;
  std::vector<UtcSeconds> times;
  std::vector<std::uint64_t> positions;
  ids.reserve(received.Value.size());
  positions.reserve(received.Value.size());
  // Keeps archive order. For example, a whole order of ids 5, 9, 2, 7 with received ids {2, 5}
  // gives ids 5, 2 and positions 0, 2.
  for (std::uint64_t position = 0; position < whole.Size(); ++position) {
    const std::int64_t id = whole.IdAt(position);
    if (!shown.Holds(id)) continue;
    ids.push_back(id);
    positions.push_back(position);
    // Frames with a receive time come first: so do the shown ones.
    if (const auto time = whole.ReceivedAt(position)) times.push_back(*time);
  }
  // Stored only after both reads succeeded, so an early return leaves the previous shown set,
  // positions and version still matching one another.
  shown_ = std::move(shown);
  positions_ = std::move(positions);
  heldVersion_ = held_.Version();
  answer.Value = order.Adopt(std::move(ids), std::move(times));
  return answer;
}

ArchiveRead<std::vector<double>> StationFilterReads::Column(int column, std::uint64_t count) {
  ArchiveRead<std::vector<double>> answer;
  if (heldVersion_ != held_.Version()) {
    // The whole order changed under the shown one: its values would land on
    // the wrong frames. The view reads again once its order is read.
    answer.Error = FileError{Path(), "changed while it was read"};
    answer.Busy = true;
    return answer;
  }
  ArchiveRead<std::shared_ptr<const std::vector<double>>> whole = held_.Column(column);
  answer.Error = std::move(whole.Error);
  answer.Busy = whole.Busy;
  if (!answer) return answer;
  const std::vector<double>& values = *whole.Value;
  // Positions past the held column's end and slots beyond the shown frames both become NaN. For
  // example, count 5, positions 0 and 2, and a column of 2 values give v0 followed by four NaN.
  const std::uint64_t shown = std::min<std::uint64_t>(count, positions_.size());
  answer.Value.reserve(count);
  for (std::uint64_t i = 0; i < shown; ++i) {
    const std::uint64_t at = positions_[i];
    answer.Value.push_back(at < values.size() ? values[at]
                                              : std::numeric_limits<double>::quiet_NaN());
  }
  answer.Value.resize(count, std::numeric_limits<double>::quiet_NaN());
  return answer;
}

}  // namespace kestrovan
