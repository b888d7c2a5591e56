#include "server/server_archive_reads.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "archive/channel_columns.h"
#include "decoder/receive_time.h"
#include "server/commit_notice.h"
#include "server/copy_binary.h"
#include "server/server_log_stream.h"
#include "server/server_range.h"
#include "server/server_text.h"
#include "server/server_url.h"

namespace kestrovan {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The column's name from the fixed channel table: no text of the user's
// enters the SQL.
std::string ColumnName(int column) {
  if (column == kBusTimeColumn) return "bus_time";
  return ChannelColumnNames().at(static_cast<std::size_t>(column));
}

// A receive time as whole seconds since 1970 (the archive keeps seconds).
std::string EpochSeconds(const std::string& column) {
  return "floor(extract(epoch FROM " + column + "))::bigint";
}

// The ids and receive times of the frames (those `where` keeps, a WHERE
// clause or nothing) in archive order: one statement, one snapshot, COPY
// streaming the rows, so a million frames never sit in one result. In its
// binary form: each id and time is 8 bytes to take, not digits to write
// and parse.
void ReadOrder(PgConnection& db, const std::string& where, std::vector<std::int64_t>& ids,
               std::vector<UtcSeconds>& times) {
  CopyBinaryRows rows;
  db.CopyOutBinary("COPY (SELECT id, received_utc FROM frames" + where +
                       std::string(kArchiveOrder) + ") TO STDOUT (FORMAT binary)",
                   [&ids, &times, &rows](std::string_view row) {
                     if (!rows.Next(row)) return;
                     ids.push_back(rows.Integer().value_or(0));
                     if (const std::optional<UtcSeconds> time = rows.Timestamp()) {
                       times.push_back(*time);
                     }
                   });
}

// The next tab-separated field of a COPY row of numbers (which hold no
// escapes), taken off the row's front.
std::string_view NextField(std::string_view& row) {
  const std::size_t tab = row.find('\t');
  const std::string_view field = row.substr(0, tab);
  row.remove_prefix(tab == std::string_view::npos ? row.size() : tab + 1);
  return field;
}

bool IsNull(std::string_view field) {
  return field == "\\N";
}

std::int64_t IntegerOf(std::string_view field) {
  std::int64_t value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// A number column's text: "\N" (COPY) or SQL NULL is no value; the server
// writes the shortest text that reads back the same double.
double NumberOf(std::string_view field) {
  if (IsNull(field)) return kNone;
  double value = kNone;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error == std::errc() && end == field.data() + field.size()) return value;
  // "Infinity", "-Infinity", "NaN".
  return std::strtod(std::string(field).c_str(), nullptr);
}

// A bigint array's text for a bound parameter ("{1,2,3}").
std::string ArrayText(std::span<const std::int64_t> ids) {
  std::string text = "{";
  for (const std::int64_t id : ids) {
    if (text.size() > 1) text += ',';
    text += std::to_string(id);
  }
  return text + "}";
}

// Ends a read-only transaction however its reads went.
class ReadTransaction {
 public:
  explicit ReadTransaction(PgConnection& db) : db_(db) {
    db_.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  }
  ~ReadTransaction() { db_.RollbackQuietly(); }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  PgConnection& db_;
};

}  // namespace

FileResult ServerArchiveReads::Open(const std::string& url, const char* applicationName) {
  url_ = url;
  applicationName_ = applicationName;
  shown_ = BytePath(UrlForDisplay(url));
  if (UrlHoldsPassword(url)) return FileError{shown_, PasswordInUrlText()};
  return Connect();
}

FileResult ServerArchiveReads::Connect() {
  if (FileResult error = archive_.Open(url_, ServerArchive::Access::ReadOnly, applicationName_))
    return error;
  try {
    // Listening before the first read: no commit after it goes unheard.
    archive_.Connection().Execute(std::string("LISTEN ") + kArchiveNotifyChannel);
    archive_.Connection().Execute(std::string("LISTEN ") + kArchiveAppendedChannel);
    // What was committed before is read whole.
    onlyAppended_ = false;
  } catch (const PgError& e) {
    return FileError{shown_, e.what()};
  }
  return std::nullopt;
}

template <class T, class Read>
ArchiveRead<T> ServerArchiveReads::Attempt(Read&& read) {
  ArchiveRead<T> answer;
  try {
    answer.Value = read(archive_.Connection());
  } catch (const PgError& error) {
    answer.Value = T{};
    answer.Error = FileError{shown_, error.what()};
  }
  return answer;
}

bool ServerArchiveReads::HeardCommit() {
  PGconn* connection = archive_.Connection().Handle();
  if (PQconsumeInput(connection) == 0) throw PgError(PgReason(PQerrorMessage(connection)));
  bool heard = false;
  // In the order of the commits: a commit whose frames were only appended
  // says so just before its own notice.
  while (PGnotify* notice = PQnotifies(connection)) {
    const std::string_view channel = notice->relname;
    if (channel == kArchiveAppendedChannel) {
      appendedNoticeBefore_ = true;
    } else if (channel == kArchiveNotifyChannel) {
      heard = true;
      onlyAppended_ = onlyAppended_ && appendedNoticeBefore_;
      appendedNoticeBefore_ = false;
    }
    PQfreemem(notice);
  }
  return heard;
}

ArchiveRead<bool> ServerArchiveReads::Changed() {
  if (PQstatus(archive_.Connection().Handle()) == CONNECTION_BAD) {
    // The connection broke (the server restarted, the network went away):
    // what was committed meanwhile was not heard, so the order is read
    // afresh once the server answers again.
    ArchiveRead<bool> answer;
    answer.Error = Connect();
    answer.Value = !answer.Error;
    return answer;
  }
  return Attempt<bool>([this](PgConnection&) { return HeardCommit(); });
}

std::optional<ArchiveOrder::Change> ServerArchiveReads::ReadAppended(PgConnection& db,
                                                                     ArchiveOrder& order) {
  const std::uint64_t last = order.Size() - 1;
  const std::int64_t lastId = order.IdAt(last);
  const std::optional<UtcSeconds> lastTime = order.ReceivedAt(last);
  // Our own numbers, not anyone's text: written into the statement, as
  // COPY takes no parameters.
  const std::string after =
      lastTime ? "((received_utc IS NULL), received_utc, id) > (false, to_timestamp(" +
                     std::to_string(*lastTime) + "), " + std::to_string(lastId) + ")"
               : "received_utc IS NULL AND id > " + std::to_string(lastId);
  std::vector<std::int64_t> newIds;
  std::vector<UtcSeconds> newTimes;
  ReadOrder(db, " WHERE " + after, newIds, newTimes);
  if (newIds.empty()) return ArchiveOrder::Change::None;
  // A time with a fraction of a second (not one this program writes) can
  // bring back frames already known: then the whole order is read. (Frames
  // without a time come after every timed one, each after the last known.)
  const bool firstIsNew =
      newTimes.empty() ||
      (lastTime && (newTimes.front() > *lastTime ||
                    (newTimes.front() == *lastTime && newIds.front() > lastId)));
  if (!firstIsNew) return std::nullopt;
  std::vector<std::int64_t> ids;
  ids.reserve(order.Size() + newIds.size());
  for (std::uint64_t p = 0; p < order.Size(); ++p) ids.push_back(order.IdAt(p));
  ids.insert(ids.end(), newIds.begin(), newIds.end());
  std::vector<UtcSeconds> times;
  times.reserve(order.TimedCount() + newTimes.size());
  for (std::uint64_t p = 0; p < order.TimedCount(); ++p) times.push_back(*order.ReceivedAt(p));
  times.insert(times.end(), newTimes.begin(), newTimes.end());
  return order.Adopt(std::move(ids), std::move(times));
}

ArchiveRead<ArchiveOrder::Change> ServerArchiveReads::LoadOrder(ArchiveOrder& order) {
  return Attempt<ArchiveOrder::Change>([this, &order](PgConnection& db) {
    // Heard before reading: a commit during the read is told by the next
    // Changed() (read again, it changes nothing), never lost.
    HeardCommit();
    // The commits heard since the last read only appended frames: those
    // after the last frame known are read, not the whole order.
    const bool appendOnly = onlyAppended_ && order.Size() > 0;
    if (appendOnly) {
      if (std::optional<ArchiveOrder::Change> change = ReadAppended(db, order)) return *change;
    }
    std::vector<std::int64_t> ids;
    std::vector<UtcSeconds> times;
    ReadOrder(db, "", ids, times);
    const ArchiveOrder::Change change = order.Adopt(std::move(ids), std::move(times));
    // The order as the archive stands: what comes next may be appended.
    onlyAppended_ = true;
    return change;
  });
}

ArchiveRead<std::vector<double>> ServerArchiveReads::Column(int column, std::uint64_t count) {
  return Attempt<std::vector<double>>([column, count](PgConnection& db) {
    std::vector<double> values;
    values.reserve(count);
    db.CopyOut(
        "COPY (SELECT " + ColumnName(column) + " FROM frames" + kArchiveOrder + ") TO STDOUT",
        [&values, count](std::string_view row) {
          if (values.size() < count) values.push_back(NumberOf(row));
        });
    // Frames removed since the order was read leave no value.
    values.resize(count, kNone);
    return values;
  });
}

ArchiveRead<std::vector<double>> ServerArchiveReads::ValuesOf(int column,
                                                              std::span<const std::int64_t> ids) {
  return Attempt<std::vector<double>>([column, ids](PgConnection& db) {
    const PgResult rows = db.Query(
        "SELECT frames." + ColumnName(column) +
            " FROM unnest($1::bigint[]) WITH ORDINALITY AS wanted (id, position) LEFT JOIN "
            "frames ON frames.id = wanted.id ORDER BY wanted.position",
        {ArrayText(ids)});
    std::vector<double> values;
    values.reserve(ids.size());
    for (int i = 0; i < rows.Rows(); ++i) {
      values.push_back(rows.IsNull(i, 0) ? kNone : NumberOf(rows.Text(i, 0)));
    }
    values.resize(ids.size(), kNone);
    return values;
  });
}

ArchiveRead<std::optional<ArchivedFrame>> ServerArchiveReads::FrameWithId(std::int64_t id) {
  return Attempt<std::optional<ArchivedFrame>>([id](PgConnection& db) {
    const PgResult row = db.Query(
        "SELECT id, frame_hex, " + ServerUtcText("received_utc") + " FROM frames WHERE id = $1",
        {std::to_string(id)});
    std::optional<ArchivedFrame> frame;
    if (row.Rows() == 0) return frame;
    frame.emplace();
    frame->Id = row.Integer(0, 0);
    frame->FrameHex = row.Text(0, 1);
    if (!row.IsNull(0, 2)) frame->ReceivedUtc = std::string(row.Text(0, 2));
    return frame;
  });
}

ArchiveRead<std::vector<ArchivedReception>> ServerArchiveReads::ReceptionsOf(std::int64_t id) {
  return Attempt<std::vector<ArchivedReception>>([id](PgConnection& db) {
    const PgResult rows =
        db.Query("SELECT logs.path, logs.path_bytes, logs.station, receptions.line_number, " +
                     ServerUtcText("receptions.received_utc") +
                     " FROM receptions JOIN logs ON logs.id = receptions.log_id WHERE "
                     "receptions.frame_id = $1 ORDER BY receptions.received_utc IS NULL, "
                     "receptions.received_utc, logs.id",
                 {std::to_string(id)});
    std::vector<ArchivedReception> receptions;
    for (int i = 0; i < rows.Rows(); ++i) {
      ArchivedReception& r = receptions.emplace_back();
      // A path that is not UTF-8 is its bytes, as the file keeps it.
      r.LogPath = rows.IsNull(i, 1) ? std::string(rows.Text(i, 0)) : BytesOfBytea(rows.Text(i, 1));
      if (!rows.IsNull(i, 2)) r.Station = std::string(rows.Text(i, 2));
      r.LineNumber = rows.Integer(i, 3);
      if (!rows.IsNull(i, 4)) r.ReceivedUtc = std::string(rows.Text(i, 4));
    }
    return receptions;
  });
}

ArchiveRead<std::uint64_t> ServerArchiveReads::LogCount() {
  return Attempt<std::uint64_t>([](PgConnection& db) {
    return static_cast<std::uint64_t>(db.Query("SELECT count(*) FROM logs").Integer(0, 0));
  });
}

ArchiveRead<Receptions> ServerArchiveReads::AllReceptions() {
  return Attempt<Receptions>([](PgConnection& db) {
    Receptions receptions;
    const ReadTransaction snapshot(db);
    // Each log's station, by the station's name: two logs of one station
    // are one station, numbered as the file's reads number them.
    std::unordered_map<std::int64_t, std::uint32_t> stationOfLog;
    std::unordered_map<std::string, std::uint32_t> stationNumbers;
    const PgResult logs = db.Query("SELECT id, station FROM logs ORDER BY id");
    for (int i = 0; i < logs.Rows(); ++i) {
      const std::string name = logs.IsNull(i, 1) ? "" : std::string(logs.Text(i, 1));
      const auto [it, added] =
          stationNumbers.try_emplace(name, static_cast<std::uint32_t>(receptions.Stations.size()));
      if (added) receptions.Stations.push_back(name);
      stationOfLog[logs.Integer(i, 0)] = it->second;
    }
    receptions.FrameCount = static_cast<std::uint32_t>(
        db.Query("SELECT coalesce(max(id), 0) + 1 FROM frames").Integer(0, 0));
    receptions.CutFramesKnown = false;
    // In the order of the logs' lines: what passes found by BusTime need,
    // and passes by receive time sort each station's receptions themselves.
    bool anyTime = false;
    db.CopyOut("COPY (SELECT frame_id, log_id, " + EpochSeconds("received_utc") +
                   " FROM receptions ORDER BY log_id, line_number) TO STDOUT",
               [&](std::string_view row) {
                 Reception& r = receptions.List.emplace_back();
                 r.Frame = static_cast<std::uint32_t>(IntegerOf(NextField(row)));
                 const auto station = stationOfLog.find(IntegerOf(NextField(row)));
                 r.Station = station != stationOfLog.end() ? station->second : 0;
                 const std::string_view time = NextField(row);
                 if (!IsNull(time)) r.Received = IntegerOf(time);
                 anyTime = anyTime || r.Received.has_value();
               });
    if (!anyTime && !receptions.List.empty()) {
      // Without any receive time, passes go by BusTime.
      std::vector<std::uint32_t> busTimes(receptions.FrameCount, 0);
      db.CopyOut("COPY (SELECT id, bus_time FROM frames) TO STDOUT",
                 [&busTimes](std::string_view row) {
                   const auto id = static_cast<std::size_t>(IntegerOf(NextField(row)));
                   const std::string_view busTime = NextField(row);
                   if (id < busTimes.size() && !IsNull(busTime)) {
                     busTimes[id] = static_cast<std::uint32_t>(IntegerOf(busTime));
                   }
                 });
      for (Reception& r : receptions.List) r.BusTime = busTimes[r.Frame];
    }
    return receptions;
  });
}

std::unique_ptr<FrameLineStream> ServerArchiveReads::FrameLines(const FrameIdSet* only) {
  return std::make_unique<ServerLogStream>(archive_.Connection(), TimeRange{}, only);
}

}  // namespace kestrovan
