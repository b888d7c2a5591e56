#include "archive/station_filter_reads.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrovan {

StationFilterReads::StationFilterReads(ArchiveReads& all, std::vector<std::string> stations)
    : all_(all), stations_(std::move(stations)) {}

ArchiveRead<ArchiveOrder::Change> StationFilterReads::LoadOrder(ArchiveOrder& order) {
  ArchiveOrder whole;
  ArchiveRead<ArchiveOrder::Change> answer = all_.LoadOrder(whole);
  if (!answer) return answer;
  ArchiveRead<std::vector<std::int64_t>> received = all_.FramesReceivedBy(stations_);
  if (!received) {
    answer.Error = std::move(received.Error);
    answer.Busy = received.Busy;
    return answer;
  }
  FrameIdSet shown(received.Value);
  std::vector<std::int64_t> ids;
  std::vector<UtcSeconds> times;
  std::vector<std::uint64_t> positions;
  ids.reserve(received.Value.size());
  positions.reserve(received.Value.size());
  for (std::uint64_t position = 0; position < whole.Size(); ++position) {
    const std::int64_t id = whole.IdAt(position);
    if (!shown.Holds(id)) continue;
    ids.push_back(id);
    positions.push_back(position);
    // Frames with a receive time come first: so do the shown ones.
    if (const auto time = whole.ReceivedAt(position)) times.push_back(*time);
  }
  shown_ = std::move(shown);
  positions_ = std::move(positions);
  wholeSize_ = whole.Size();
  answer.Value = order.Adopt(std::move(ids), std::move(times));
  return answer;
}

ArchiveRead<std::vector<double>> StationFilterReads::Column(int column, std::uint64_t count) {
  ArchiveRead<std::vector<double>> whole = all_.Column(column, wholeSize_);
  ArchiveRead<std::vector<double>> answer;
  answer.Error = std::move(whole.Error);
  answer.Busy = whole.Busy;
  if (!answer) return answer;
  const std::uint64_t shown = std::min<std::uint64_t>(count, positions_.size());
  answer.Value.reserve(count);
  for (std::uint64_t i = 0; i < shown; ++i) {
    const std::uint64_t at = positions_[i];
    answer.Value.push_back(at < whole.Value.size() ? whole.Value[at]
                                                   : std::numeric_limits<double>::quiet_NaN());
  }
  answer.Value.resize(count, std::numeric_limits<double>::quiet_NaN());
  return answer;
}

}  // namespace kestrovan
