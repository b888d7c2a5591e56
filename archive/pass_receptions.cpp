/*
 * Turns an archive's rows, or a live decode of a text log, into the Receptions that passes are
 * made of. ReadReceptions numbers stations by log name and reads the receptions within a range
 * inside one read snapshot. If no reception has a receive time, it reads them again in log line
 * order and fills in each frame's bus time. ReadFramesInArchiveOrder rebuilds each stored frame's
 * log line and decodes it. ReceptionCollector fills a Receptions from decode events, taking
 * receive times from the FrameReceipts it is given.
 */
#include "archive/pass_receptions.h"

#include <algorithm>
#include <unordered_map>

#include "decoder/frame.h"

namespace kestrovan {

Receptions ReadReceptions(MissionArchive& archive, const TimeRange& range) {
  SqliteDatabase& db = archive.Database();
  Receptions receptions;
  // One snapshot, even while another program imports.
  const SqliteReadSnapshot snapshot(db);

  // Each log's station, by the station's name: two logs of one station are
  // one station.
  std::unordered_map<std::int64_t, std::uint32_t> stationOfLog;
  // Stations get numbers in order of first appearance by log id, and the number is the name's
  // index in Stations. A null station becomes the empty name, so all unnamed logs share one
  // number. For example, logs 1 "A", 2 "B" and 3 "A" give Stations {A, B}, with logs 1 and 3
  // mapped to 0.
  std::unordered_map<std::string, std::uint32_t> stationNumbers;
  SqliteStatement logs(db, "SELECT id, station FROM logs ORDER BY id");
  while (logs.Step()) {
    const std::string name = logs.IsNull(1) ? "" : std::string(logs.Text(1));
    const auto [it, added] =
        stationNumbers.try_emplace(name, static_cast<std::uint32_t>(receptions.Stations.size()));
    if (added) receptions.Stations.push_back(name);
    stationOfLog[logs.Integer(0)] = it->second;
  }
  // This is one past the highest frame id rather than a row count, so a vector indexed by frame id
  // covers every id. An empty table gives 1.
  receptions.FrameCount =
      static_cast<std::uint32_t>(db.QueryInteger("SELECT coalesce(max(id), 0) + 1 FROM frames"));
  // The rows read here never set Reception::Cut, and this flag says so.
  receptions.CutFramesKnown = false;

  // The list is cleared on every call, so the second read replaces the first rather than appending
  // to it. `order` is pasted straight after the range condition, so it must begin with a blank.
  auto read = [&](const char* order) {
    receptions.List.clear();
    SqliteStatement select(db, "SELECT frame_id, log_id, received_utc FROM receptions WHERE " +
                                   RangeCondition(range) + order);
    while (select.Step()) {
      Reception& r = receptions.List.emplace_back();
      r.Frame = static_cast<std::uint32_t>(select.Integer(0));
      const auto station = stationOfLog.find(select.Integer(1));
      // A reception whose log is missing from logs falls to station 0.
      r.Station = station != stationOfLog.end() ? station->second : 0;
      // A null time, or one ParseArchiveUtc rejects, leaves Received empty.
      if (!select.IsNull(2)) r.Received = ParseArchiveUtc(select.Text(2));
    }
  };
  // Passes sort each station's receptions by time: the table's own order does.
  read("");
  const bool anyTime = std::any_of(receptions.List.begin(), receptions.List.end(),
                                   [](const Reception& r) { return r.Received.has_value(); });
  // If even one reception has a time, the table's order stands and no bus times are filled in.
  if (!anyTime && !receptions.List.empty()) {
    // Without any receive time, passes go by BusTime, in the order of the logs' lines.
    read(" ORDER BY log_id, line_number");
    // Indexed by frame id; an id with no frames row stays 0, and ids at or past FrameCount are
    // dropped.
    std::vector<std::uint32_t> busTimes(receptions.FrameCount, 0);
    SqliteStatement frames(db, "SELECT id, bus_time FROM frames");
    while (frames.Step()) {
      const auto id = static_cast<std::size_t>(frames.Integer(0));
      if (id < busTimes.size()) busTimes[id] = static_cast<std::uint32_t>(frames.Integer(1));
    }
    for (Reception& r : receptions.List) r.BusTime = busTimes[r.Frame];
  }
  return receptions;
}

void ReadFramesInArchiveOrder(
    MissionArchive& archive, const TimeRange& range,
    const std::function<void(std::uint32_t id, const FrameRecord& frame)>& each) {
  SqliteDatabase& db = archive.Database();
  const SqliteReadSnapshot snapshot(db);
  SqliteStatement select(
      db, "SELECT id, frame_hex FROM frames WHERE " + RangeCondition(range) + kArchiveOrder);
  // Decoded from the line the archive read as a log would hold.
  std::string line(kFrameMarker);
  FrameRecord frame;
  while (select.Step()) {
    // Cutting back to the marker drops the previous frame's hex, so one string serves every row.
    line.resize(kFrameMarker.size());
    line += select.Text(1);
    DecodeFrame(line, frame);
    each(static_cast<std::uint32_t>(select.Integer(0)), frame);
  }
}

ReceptionCollector::ReceptionCollector(const FrameReceipts& receipts,
                                       std::optional<std::string> station)
    : receipts_(receipts) {
  // Stations always holds this single name, and Started leaves it in place.
  receptions_.Stations.push_back(station.value_or(""));
}

void ReceptionCollector::Started(const BytePath&) {
  // Each decode run starts an empty list but keeps the station.
  receptions_.List.clear();
  receptions_.FrameCount = 0;
}

Reception ReceptionCollector::Of(std::uint64_t number, const FrameRecord& frame) const {
  Reception r;
  // Decode numbers count from 1 and frames from 0, and FrameDecoded sets FrameCount to `number`,
  // so it stays one past the last Frame. For example, the third frame line gives Frame 2 and
  // FrameCount 3.
  r.Frame = static_cast<std::uint32_t>(number - 1);
  // receipts_ must already hold this line's receipt, which is why this observer has to be notified
  // after it.
  r.Received = receipts_.Current().Received;
  r.BusTime = frame.BusTime;
  // A frame whose text CheckFrameText does not find whole is marked Cut.
  r.Cut = !CheckFrameText(frame.FrameText).Whole();
  return r;
}

void ReceptionCollector::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  receptions_.List.push_back(Of(number, frame));
  receptions_.FrameCount = static_cast<std::uint32_t>(number);
}

void ReceptionCollector::FrameReplaced(std::uint64_t number, const FrameRecord& frame) {
  // Only the most recently collected frame can be replaced; a replacement for any other number is
  // ignored.
  if (!receptions_.List.empty() && receptions_.List.back().Frame + 1 == number) {
    receptions_.List.back() = Of(number, frame);
  }
}

}  // namespace kestrovan
