#include "server/server_upload.h"

#include <charconv>
#include <chrono>
#include <optional>

#include "archive/channel_columns.h"
#include "archive/mission_archive.h"
#include "archive/utf8_text.h"
#include "server/commit_notice.h"
#include "server/copy_text.h"
#include "server/server_archive.h"
#include "server/server_text.h"
#include "server/staged_frames.h"
#include "server/station_log_locks.h"

namespace kestrovan {

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

// Copies the rows of an SQLite query into a COPY ... FROM STDIN, every
// column as text (NULL as \N). Columns from `firstReal` on are doubles:
// SQLite's own text of them is rounded. `numbered`: each row begins with
// its number, from 1. Text that is not UTF-8 (a log's path, kept by the
// file as its bytes) goes as ServerText; the column `bytesOf` is that of
// the column before it, sent as its bytes when they are not UTF-8, else NULL.
void CopyRows(SqliteDatabase& file, const std::string& select, PgConnection& db,
              const std::string& copy, bool numbered = false, int firstReal = 1 << 30,
              int bytesOf = -1) {
  SqliteStatement rows(file, select);
  db.StartCopy(copy);
  std::string buffer;
  std::int64_t number = 0;
  while (rows.Step()) {
    if (numbered) buffer += std::to_string(++number) + '\t';
    for (int c = 0; c < rows.ColumnCount(); ++c) {
      if (c > 0) buffer += '\t';
      if (c == bytesOf) {
        const std::optional<std::string> bytes = ServerBytes(rows.Text(c));
        if (bytes) {
          AppendCopyField(buffer, *bytes);
        } else {
          AppendCopyNull(buffer);
        }
      } else if (rows.IsNull(c)) {
        AppendCopyNull(buffer);
      } else if (c >= firstReal) {
        // The shortest text that reads back as the same double.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, rows.Real(c)).ptr;
        buffer.append(digits, end);
      } else if (const std::string_view text = rows.Text(c); IsValidUtf8(text)) {
        AppendCopyField(buffer, text);
      } else {
        AppendCopyField(buffer, ServerText(text));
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

// A direct import of a log the upload brings (the same station and bytes)
// sees no row of the upload's before it commits, nor the upload the
// import's: each would make the log. So before its first frame is merged
// the upload takes the short-logs lock of each station it brings logs of,
// exclusive (server/station_log_locks.h): it waits for those stations'
// imports in progress, and those that begin wait for it. A lock a station,
// not a log: one per log of an archive of thousands would overflow the
// server's lock table (max_locks_per_transaction). Uploads of other
// stations' logs merge their frames beside it, and an import that reads a
// pass from a pipe for its whole length holds up only its own station's.
//
// No cycle can form: these are the upload's first locks, taken in the
// order of their keys. Whoever waits for one it holds is an importer at its
// first lock (holding nothing) or an upload that holds only station locks
// of lower keys; row locks and the merges lock come after, as an
// importer's head and rows come after its one station lock.
void LockStationsOfStagedLogs(PgConnection& db) {
  const PgResult stations =
      db.Query("SELECT station FROM (SELECT DISTINCT station FROM staged_logs) s ORDER BY " +
               ShortLogsLockKeySql("station"));
  const std::string lock = LockShortLogsSql("$1", LockMode::Exclusive);
  for (int r = 0; r < stations.Rows(); ++r) {
    db.Query(lock, {stations.IsNull(r, 0) ? std::nullopt
                                          : PgParameter(std::string(stations.Text(r, 0)))});
  }
}

// The one rule of the file's merge: the same station and the same bytes are
// the same log, whatever its path or time of import; a log without an
// identity (imported before logs had one) is the same as one without an
// identity of the same path, station and time of import. The lowest id of
// those is the log.
constexpr const char* kMatchLogsSql =
    "UPDATE staged_logs s SET main_id = (SELECT min(m.id) FROM logs m WHERE m.station IS NOT "
    "DISTINCT FROM s.station AND CASE WHEN s.content_bytes IS NULL THEN m.content_bytes IS NULL "
    "AND m.path = s.path AND m.path_bytes IS NOT DISTINCT FROM s.path_bytes AND m.imported_utc = "
    "s.imported_utc ELSE m.content_bytes = "
    "s.content_bytes AND m.content_sha256 = s.content_sha256 END) WHERE main_id IS NULL";

// The logs the server lacks, once each, in the file's order of logs; they
// are then matched by the rule above.
constexpr const char* kInsertNewLogsSql =
    "INSERT INTO logs (path, path_bytes, station, imported_utc, frame_lines, new_frames, "
    "cut_frames, content_bytes, content_sha256, head_sha256) SELECT path, path_bytes, station, "
    "imported_utc, frame_lines, new_frames, cut_frames, content_bytes, content_sha256, "
    "head_sha256 FROM (SELECT "
    "DISTINCT ON (station, content_bytes, content_sha256, CASE WHEN content_bytes IS NULL THEN "
    "path END, CASE WHEN content_bytes IS NULL THEN path_bytes END, CASE WHEN content_bytes IS "
    "NULL THEN imported_utc END) * FROM staged_logs WHERE made ORDER BY station, content_bytes, "
    "content_sha256, CASE WHEN content_bytes IS NULL THEN path END, CASE WHEN content_bytes IS "
    "NULL THEN path_bytes END, CASE WHEN content_bytes IS NULL THEN imported_utc END, source_id) "
    "unheard ORDER BY "
    "source_id";

// A log row an upload within a time range made counts what it brought of
// the log: the frame lines within the range, and of those the frames new here.
constexpr const char* kCountRangedLogsSql =
    "UPDATE logs SET frame_lines = (SELECT count(*) FROM staged_receptions r JOIN staged_logs s "
    "ON s.source_id = r.source_log WHERE s.main_id = logs.id), new_frames = (SELECT count(DISTINCT "
    "r.frame_hex) FROM staged_receptions r JOIN staged_logs s ON s.source_id = r.source_log JOIN "
    "new_frames n ON n.frame_hex = r.frame_hex WHERE s.main_id = logs.id), cut_frames = 0 WHERE "
    "id IN (SELECT main_id FROM staged_logs WHERE made)";

}  // namespace

UploadCounts UploadArchiveFile(PgConnection& db, const BytePath& file, const TimeRange& range) {
  SqliteDatabase source(file.Bytes(), SqliteAccess::ReadOnly);
  source.WaitWhileBusy(std::chrono::seconds(60));
  // One read: the file as it is at one moment.
  std::optional<SqliteReadSnapshot> reading(std::in_place, source);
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
      "CREATE TEMP TABLE staged_logs (source_id bigint, path text, path_bytes bytea, station text, "
      "imported_utc "
      "timestamptz, frame_lines bigint, new_frames bigint, cut_frames bigint, content_bytes "
      "bigint, content_sha256 text, head_sha256 text, main_id bigint, made boolean NOT NULL "
      "DEFAULT false) ON COMMIT DROP");
  // A file of version 1 has no identities: its logs are known by path,
  // station and time of import.
  const bool identities = source.QueryInteger("PRAGMA user_version") >= 2;
  std::string logs =
      std::string(
          "SELECT id, path, path, station, imported_utc, frame_lines, new_frames, cut_frames, ") +
      (identities ? "content_bytes, content_sha256, head_sha256" : "NULL, NULL, NULL") +
      " FROM logs";
  if (range.Limited()) {
    logs +=
        " WHERE id IN (SELECT r.log_id FROM receptions r JOIN frames f ON f.id = r.frame_id "
        "WHERE " +
        inRange + ")";
  }
  CopyRows(source, logs, db,
           "COPY staged_logs (source_id, path, path_bytes, station, imported_utc, frame_lines, "
           "new_frames, cut_frames, content_bytes, content_sha256, head_sha256) FROM STDIN",
           false, 1 << 30, 2);

  db.Execute(
      "CREATE TEMP TABLE staged_receptions (frame_hex text, source_log bigint, line_number "
      "bigint, received_utc timestamptz) ON COMMIT DROP");
  CopyRows(source,
           "SELECT f.frame_hex, r.log_id, r.line_number, r.received_utc FROM receptions r "
           "JOIN frames f ON f.id = r.frame_id WHERE " +
               inRange,
           db, "COPY staged_receptions FROM STDIN");
  UploadCounts counts;
  counts.WithoutTime = source.QueryInteger(
      "SELECT count(*) FROM frames f WHERE f.received_utc IS NULL AND " + inRange);
  reading.reset();

  LockStationsOfStagedLogs(db);
  counts.NewFrames = MergeStagedFrames(db, NewFrames::Listed).Added;
  db.Execute(kLockLogMergesSql);
  db.Execute(kMatchLogsSql);
  db.Execute("UPDATE staged_logs SET made = true WHERE main_id IS NULL");
  db.Execute(kInsertNewLogsSql);
  db.Execute(kMatchLogsSql);
  db.Execute("ANALYZE staged_receptions");
  db.Execute(
      "INSERT INTO receptions (frame_id, log_id, line_number, received_utc) SELECT f.id, "
      "s.main_id, r.line_number, r.received_utc FROM staged_receptions r JOIN staged_logs s ON "
      "s.source_id = r.source_log JOIN staged_frame_ids f ON f.frame_hex = r.frame_hex "
      "ON CONFLICT DO NOTHING");
  if (range.Limited()) db.Execute(kCountRangedLogsSql);
  TellCommit(db, "merge", nullptr);
  db.Execute("COMMIT");
  return counts;
}

}  // namespace kestrovan
