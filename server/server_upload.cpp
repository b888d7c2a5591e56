#include "server/server_upload.h"

#include <charconv>

#include "archive/channel_columns.h"
#include "server/copy_text.h"
#include "server/server_archive.h"
#include "server/staged_frames.h"

namespace kestrovan {

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

// Copies the rows of an SQLite query into a COPY ... FROM STDIN, every
// column as text (NULL as \N). Columns from `firstReal` on are doubles:
// SQLite's own text of them is rounded. `numbered`: each row begins with
// its number, from 1.
void CopyRows(SqliteDatabase& file, const std::string& select, PgConnection& db,
              const std::string& copy, bool numbered = false, int firstReal = 1 << 30) {
  SqliteStatement rows(file, select);
  db.StartCopy(copy);
  std::string buffer;
  std::int64_t number = 0;
  while (rows.Step()) {
    if (numbered) buffer += std::to_string(++number) + '\t';
    for (int c = 0; c < rows.ColumnCount(); ++c) {
      if (c > 0) buffer += '\t';
      if (rows.IsNull(c)) {
        AppendCopyNull(buffer);
      } else if (c >= firstReal) {
        // The shortest text that reads back as the same double.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, rows.Real(c)).ptr;
        buffer.append(digits, end);
      } else {
        AppendCopyField(buffer, rows.Text(c));
      }
    }
    buffer += '\n';
    if (buffer.size() >= kCopyChunk) {
      db.PutCopyData(buffer);
      buffer.clear();
    }
  }
  if (!buffer.empty()) db.PutCopyData(buffer);
  db.EndCopy();
}

// Merges of logs wait for each other: two uploads of one file add its logs once.
constexpr const char* kLockLogMergesSql = "SELECT pg_advisory_xact_lock(1263752279)";

constexpr const char* kSameLog =
    "m.path = s.path AND m.station IS NOT DISTINCT FROM s.station AND m.imported_utc = "
    "s.imported_utc";

}  // namespace

std::int64_t UploadArchiveFile(PgConnection& db, const BytePath& file, const TimeRange& range) {
  SqliteDatabase source(file.Bytes(), SQLITE_OPEN_READONLY);
  sqlite3_busy_timeout(source.Handle(), 60000);
  // One read transaction: the file as it is at one moment.
  source.Execute("BEGIN");
  const std::string inRange = RangeCondition(range, "f.received_utc");

  db.Execute("BEGIN");
  db.Execute(CreateStagedFramesSql());
  std::string frames = "SELECT f.frame_hex, f.bus_time, f.mux_slot, f.received_utc";
  for (const std::string& column : ChannelColumnNames()) frames += ", f." + column;
  // In the file's archive order, numbered as lines of a log: the frames the
  // server lacks enter it in the order a merge of the file takes them.
  frames += " FROM frames f WHERE " + inRange + kArchiveOrder;
  CopyRows(source, frames, db, kCopyStagedFramesSql, true, 4);

  db.Execute(
      "CREATE TEMP TABLE staged_logs (source_id bigint, path text, station text, imported_utc "
      "timestamptz, frame_lines bigint, new_frames bigint, cut_frames bigint) ON COMMIT DROP");
  std::string logs =
      "SELECT id, path, station, imported_utc, frame_lines, new_frames, cut_frames FROM logs";
  if (range.Limited()) {
    logs +=
        " WHERE id IN (SELECT r.log_id FROM receptions r JOIN frames f ON f.id = r.frame_id "
        "WHERE " +
        inRange + ")";
  }
  CopyRows(source, logs, db, "COPY staged_logs FROM STDIN");

  db.Execute(
      "CREATE TEMP TABLE staged_receptions (frame_hex text, source_log bigint, line_number "
      "bigint, received_utc timestamptz) ON COMMIT DROP");
  CopyRows(source,
           "SELECT f.frame_hex, r.log_id, r.line_number, r.received_utc FROM receptions r "
           "JOIN frames f ON f.id = r.frame_id WHERE " +
               inRange,
           db, "COPY staged_receptions FROM STDIN");
  source.Execute("COMMIT");

  const std::int64_t added = MergeStagedFrames(db);
  db.Execute(kLockLogMergesSql);
  db.Execute(std::string("INSERT INTO logs (path, station, imported_utc, frame_lines, new_frames, "
                         "cut_frames) SELECT DISTINCT ON (path, station, imported_utc) path, "
                         "station, imported_utc, frame_lines, new_frames, cut_frames FROM "
                         "staged_logs s WHERE NOT EXISTS (SELECT 1 FROM logs m WHERE ") +
             kSameLog + ") ORDER BY path, station, imported_utc, source_id");
  db.Execute("ANALYZE staged_receptions");
  db.Execute(std::string("INSERT INTO receptions (frame_id, log_id, line_number, received_utc) "
                         "SELECT f.id, m.id, r.line_number, r.received_utc FROM staged_receptions "
                         "r JOIN staged_logs s ON s.source_id = r.source_log JOIN logs m ON ") +
             kSameLog + " JOIN frames f ON f.frame_hex = r.frame_hex ON CONFLICT DO NOTHING");
  db.Query("SELECT pg_notify($1, 'merge')", {std::string(kArchiveNotifyChannel)});
  db.Execute("COMMIT");
  return added;
}

}  // namespace kestrovan
