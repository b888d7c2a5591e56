#include "archive/archive_import.h"

// The merge of another archive: its frames come through the decode loop as
// a log's (see log_import.cpp); here the other archive is attached, each
// frame's receive time is looked up in it, and its logs and receptions are
// copied at the end of the run.

namespace kestrovan {

namespace {

// A merge reads the other archive too (its own cache and a reading
// connection's): the archive's cache gives up a megabyte for them.
constexpr const char* kMergeCacheSize = "PRAGMA cache_size = -5120";

}  // namespace

void ArchiveImport::AttachSource() {
  SqliteDatabase& db = archive_.Database();
  db.Execute(kMergeCacheSize);
  if (attached_) return;
  SqliteStatement attach(db, "ATTACH DATABASE ? AS source");
  attach.Bind(1, std::string_view(source_.SourceArchive->Bytes()));
  attach.Step();
  attached_ = true;
  // Only looked up frame by frame: its cache counts against the import's memory.
  db.Execute("PRAGMA source.cache_size = -1024");
  sourceTime_ = std::make_unique<SqliteStatement>(
      db, "SELECT received_utc FROM source.frames WHERE frame_hex = ?");
}

std::optional<std::string> ArchiveImport::SourceTime() {
  std::optional<std::string> time;
  sourceTime_->Bind(1, std::string_view(hex_));
  if (sourceTime_->Step() && !sourceTime_->IsNull(0)) time = std::string(sourceTime_->Text(0));
  sourceTime_->Reset();
  return time;
}

void ArchiveImport::Detach() {
  if (!attached_ || inTransaction_) return;
  // The statement that reads the other archive must go before the archive.
  sourceTime_.reset();
  sqlite3_exec(archive_.Database().Handle(), "DETACH source", nullptr, nullptr, nullptr);
  attached_ = false;
}

void ArchiveImport::CopySourceLogs() {
  SqliteDatabase& db = archive_.Database();
  const std::string inRange = RangeCondition(source_.Range, "sf.received_utc");
  // A log is the same one when path, station and time of import agree: an
  // archive merged twice adds nothing the second time.
  std::string logs =
      "INSERT INTO main.logs (path, station, imported_utc, frame_lines, new_frames, cut_frames) "
      "SELECT path, station, imported_utc, frame_lines, new_frames, cut_frames FROM source.logs s "
      "WHERE NOT EXISTS (SELECT 1 FROM main.logs m WHERE m.path = s.path AND m.station IS "
      "s.station AND m.imported_utc = s.imported_utc)";
  if (source_.Range.Limited()) {
    logs +=
        " AND s.id IN (SELECT r.log_id FROM source.receptions r JOIN source.frames sf ON sf.id "
        "= r.frame_id WHERE " +
        inRange + ")";
  }
  db.Execute(logs + " ORDER BY s.id");
  db.Execute(
      "CREATE TEMP TABLE IF NOT EXISTS merged_logs (source_id INTEGER PRIMARY KEY, main_id "
      "INTEGER NOT NULL)");
  db.Execute("DELETE FROM temp.merged_logs");
  db.Execute(
      "INSERT INTO temp.merged_logs SELECT s.id, m.id FROM source.logs s JOIN main.logs m ON "
      "m.path = s.path AND m.station IS s.station AND m.imported_utc = s.imported_utc");
  db.Execute(
      "INSERT OR IGNORE INTO main.receptions (frame_id, log_id, line_number, received_utc) "
      "SELECT mf.id, ml.main_id, r.line_number, r.received_utc FROM source.receptions r "
      "JOIN source.frames sf ON sf.id = r.frame_id "
      "JOIN main.frames mf ON mf.frame_hex = sf.frame_hex "
      "JOIN temp.merged_logs ml ON ml.source_id = r.log_id WHERE " +
      inRange);
  db.Execute("DROP TABLE temp.merged_logs");
}

}  // namespace kestrovan
