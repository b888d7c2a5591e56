#include "archive/archive_file_reads.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "archive/archive_log_stream.h"
#include "archive/channel_columns.h"
#include "archive/frame_lines_by_id.h"

namespace kestrovan {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Runs one read, turning what SQLite answered into "PATH: reason".
template <class T, class Read>
ArchiveRead<T> Attempt(const BytePath& path, Read&& read) {
  ArchiveRead<T> answer;
  try {
    answer.Value = read();
  } catch (const SqliteError& error) {
    answer.Value = T{};
    answer.Error = FileError{path, error.what()};
    answer.Busy = error.Busy();
  }
  return answer;
}

std::string ColumnName(int column) {
  if (column == kBusTimeColumn) return "bus_time";
  return ChannelColumnNames().at(static_cast<std::size_t>(column));
}

std::vector<double> WithGaps(const std::vector<std::optional<double>>& values) {
  std::vector<double> column;
  column.reserve(values.size());
  for (const std::optional<double>& value : values) column.push_back(value.value_or(kNone));
  return column;
}

}  // namespace

FileResult ArchiveFileReads::Open(const BytePath& path, std::chrono::milliseconds busyWait) {
  archive_.WaitAtMost(busyWait);
  return archive_.Open(path, MissionArchive::Access::ReadOnly);
}

ArchiveRead<bool> ArchiveFileReads::Changed() {
  return Attempt<bool>(Path(), [this] { return archive_.Changed(); });
}

ArchiveRead<ArchiveOrder::Change> ArchiveFileReads::LoadOrder(ArchiveOrder& order) {
  return Attempt<ArchiveOrder::Change>(Path(), [this, &order] {
    // Seen before reading: a commit that lands during the read is told by
    // the next Changed() (read again, it changes nothing), never lost.
    archive_.Changed();
    return order.Load(archive_);
  });
}

ArchiveRead<std::vector<double>> ArchiveFileReads::Column(int column, std::uint64_t count) {
  return Attempt<std::vector<double>>(Path(), [this, column, count] {
    std::vector<double> values =
        WithGaps(column == kBusTimeColumn ? archive_.BusTimeColumn(0, count)
                                          : archive_.ChannelColumn(column, 0, count));
    // Frames removed since the order was read leave no value.
    values.resize(count, kNone);
    return values;
  });
}

ArchiveRead<std::vector<double>> ArchiveFileReads::ValuesOf(int column,
                                                            std::span<const std::int64_t> ids) {
  return Attempt<std::vector<double>>(Path(), [this, column, ids] {
    SqliteStatement select(archive_.Database(),
                           "SELECT " + ColumnName(column) + " FROM frames WHERE id = ?");
    std::vector<double> values;
    values.reserve(ids.size());
    for (const std::int64_t id : ids) {
      select.Bind(1, id);
      values.push_back(select.Step() && !select.IsNull(0) ? select.Real(0) : kNone);
      select.Reset();
    }
    return values;
  });
}

ArchiveRead<std::optional<ArchivedFrame>> ArchiveFileReads::FrameWithId(std::int64_t id) {
  return Attempt<std::optional<ArchivedFrame>>(Path(),
                                               [this, id] { return archive_.FrameWithId(id); });
}

ArchiveRead<std::vector<ArchivedReception>> ArchiveFileReads::ReceptionsOf(std::int64_t id) {
  return Attempt<std::vector<ArchivedReception>>(Path(),
                                                 [this, id] { return archive_.ReceptionsOf(id); });
}

ArchiveRead<std::uint64_t> ArchiveFileReads::LogCount() {
  return Attempt<std::uint64_t>(Path(), [this] { return archive_.LogCount(); });
}

ArchiveRead<Receptions> ArchiveFileReads::AllReceptions() {
  return Attempt<Receptions>(Path(), [this] { return ReadReceptions(archive_, TimeRange{}); });
}

std::unique_ptr<FrameLineStream> ArchiveFileReads::FrameLines(const FrameIdSet* only) {
  return std::make_unique<ArchiveLogStream>(archive_, TimeRange{},
                                            ArchiveLogStream::Receipts::WithReceipts, only);
}

std::unique_ptr<FrameLineStream> ArchiveFileReads::FrameLinesOf(std::vector<std::int64_t> ids) {
  return std::make_unique<ArchiveFramesById>(archive_, std::move(ids));
}

ArchiveRead<std::vector<std::int64_t>> ArchiveFileReads::FramesReceivedBy(
    const std::vector<std::string>& stations) {
  return Attempt<std::vector<std::int64_t>>(Path(), [this, &stations] {
    SqliteDatabase& db = archive_.Database();
    const SqliteReadSnapshot snapshot(db);
    // The chosen stations' logs (a station may have imported many), then one
    // pass over the receptions in the order of their key, frame by frame:
    // no index serves a log's receptions, and one scan is cheaper than a
    // scan per station.
    std::unordered_set<std::int64_t> logs;
    SqliteStatement logRows(db, "SELECT id, coalesce(station, '') FROM logs");
    while (logRows.Step()) {
      const std::string_view station = logRows.Text(1);
      if (std::find(stations.begin(), stations.end(), station) != stations.end()) {
        logs.insert(logRows.Integer(0));
      }
    }
    std::vector<std::int64_t> frames;
    if (logs.empty()) return frames;
    SqliteStatement receptions(db, "SELECT frame_id, log_id FROM receptions");
    while (receptions.Step()) {
      const std::int64_t frame = receptions.Integer(0);
      if (!frames.empty() && frames.back() == frame) continue;
      if (logs.count(receptions.Integer(1)) != 0) frames.push_back(frame);
    }
    // The key's order is the frames' order; sorted all the same should a
    // store keep them otherwise.
    if (!std::is_sorted(frames.begin(), frames.end())) {
      std::sort(frames.begin(), frames.end());
      frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    }
    return frames;
  });
}

}  // namespace kestrovan
