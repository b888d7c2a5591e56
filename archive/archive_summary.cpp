/*
 * Builds the status-line summary of an archive in two ways and formats it as text. One way queries
 * the database inside one read snapshot, taking the earliest and latest receive times by walking
 * the archive-order index from either end. The other takes everything from an already loaded
 * ArchiveOrder except the log count, which it is handed. ArchiveSummaryText then names the file
 * without its folder and adds the counts and times.
 */
#include "archive/archive_summary.h"

namespace kestrovan {

namespace {

// Runs a query that gives at most one row and parses its first column; no row, or a NULL, gives
// nothing.
std::optional<UtcSeconds> ReceiveTime(SqliteDatabase& db, const char* sql) {
  SqliteStatement select(db, sql);
  if (!select.Step() || select.IsNull(0)) return std::nullopt;
  return ParseArchiveUtc(select.Text(0));
}

// Counted(1, "log", "logs") gives "1 log", and Counted(0, "log", "logs") gives "0 logs".
std::string Counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

ArchiveSummary SummariseArchive(MissionArchive& archive) {
  SqliteDatabase& db = archive.Database();
  ArchiveSummary summary;
  // One snapshot, so the numbers agree even while another program imports.
  const SqliteReadSnapshot snapshot(db);
  summary.Frames = archive.FrameCount();
  summary.Logs = archive.LogCount();
  // Both walk the archive-order index from one end; min() and max() of
  // received_utc would read every row, the index not leading with it.
  summary.FirstReceived =
      ReceiveTime(db,
                  "SELECT received_utc FROM frames WHERE received_utc IS NOT NULL"
                  " ORDER BY received_utc IS NULL, received_utc LIMIT 1");
  summary.LastReceived =
      ReceiveTime(db,
                  "SELECT received_utc FROM frames WHERE received_utc IS NOT NULL"
                  " ORDER BY received_utc IS NULL DESC, received_utc DESC LIMIT 1");
  // Written as the index's own expression, the count reads only its
  // untimed end.
  summary.Timed =
      summary.Frames - static_cast<std::uint64_t>(db.QueryInteger(
                           "SELECT count(*) FROM frames WHERE (received_utc IS NULL) = 1"));
  return summary;
}

ArchiveSummary SummariseArchive(MissionArchive& archive, const ArchiveOrder& order) {
  return SummariseArchive(order, archive.LogCount());
}

ArchiveSummary SummariseArchive(const ArchiveOrder& order, std::uint64_t logs) {
  ArchiveSummary summary;
  summary.Frames = order.Size();
  summary.Logs = logs;
  summary.Timed = order.TimedCount();
  // Timed frames lead the order, so positions 0 and Timed - 1 hold the earliest and latest receive
  // times; with none, both stay empty.
  if (summary.Timed > 0) {
    summary.FirstReceived = order.ReceivedAt(0);
    summary.LastReceived = order.ReceivedAt(summary.Timed - 1);
  }
  return summary;
}

std::string ArchiveSummaryText(const BytePath& path, const ArchiveSummary& summary) {
  const std::string& bytes = path.Bytes();
  // A path without a slash is used whole.
  const auto slash = bytes.find_last_of('/');
  std::string text = (slash == std::string::npos ? bytes : bytes.substr(slash + 1)) + ": " +
                     Counted(summary.Frames, "frame", "frames") + " from " +
                     Counted(summary.Logs, "log", "logs");
  if (summary.Frames == 0) return text;
  // A summary that counts timed frames but lacks either time is also shown as having none.
  if (summary.Timed == 0 || !summary.FirstReceived || !summary.LastReceived) {
    return text + ", none with a receive time";
  }
  text += ", first received " + FormatUtcMinute(*summary.FirstReceived) + " UTC, last received " +
          FormatUtcMinute(*summary.LastReceived) + " UTC";
  if (summary.Timed < summary.Frames) {
    text += ", " + std::to_string(summary.Frames - summary.Timed) + " without a receive time";
  }
  return text;
}

}  // namespace kestrovan
