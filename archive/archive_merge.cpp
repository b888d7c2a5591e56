#include "archive/archive_merge.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrovan {

namespace {

// A merge reads the other archive too (its own cache and a reading
// connection's): the archive's cache gives up a megabyte for them.
constexpr const char* kMergeCacheSize = "PRAGMA cache_size = -64512";

// "file:PATH?mode=ro", the path's bytes percent-encoded where a URI needs it.
std::string ReadOnlyUri(const BytePath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path.Bytes()) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri + "?mode=ro";
}

}  // namespace

ArchiveMerge::ArchiveMerge(MissionArchive& archive, ImportSource source, ErrorListener failed)
    : ImportWriter(archive.Path(), std::move(source), std::move(failed)), archive_(archive) {
  try {
    frames_ = std::make_unique<ArchiveFrameRows>(archive_.Database());
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

ArchiveMerge::~ArchiveMerge() {
  Rollback();
  Detach();
}

void ArchiveMerge::BeginRun() {
  AttachSource();  // outside the transaction: SQLite attaches only there
  BeginTransaction();
  lastFrameBefore_ = archive_.Database().QueryInteger("SELECT coalesce(max(id), 0) FROM frames");
}

void ArchiveMerge::BeginTransaction() {
  transaction_.emplace(archive_.Database());
}

void ArchiveMerge::AddFrame(const FrameRecord& frame) {
  ArchivedHex(frame, hex_);
  const std::optional<std::string> time = SourceTime(static_cast<std::int64_t>(frame.BusTime));
  if (!time) ++log_.Counts().WithoutTime;
  // Its receptions come with its logs (CopySourceLogs).
  if (frames_->Add(frame, hex_, time ? std::optional<std::string_view>(*time) : std::nullopt).New) {
    ++log_.Counts().NewFrames;
  }
}

void ArchiveMerge::Commit() {
  transaction_->Commit();
  transaction_.reset();
}

void ArchiveMerge::KeepRun() {
  if (!transaction_) return;
  CopySourceLogs();
  Commit();
}

void ArchiveMerge::Rollback() {
  transaction_.reset();
}

void ArchiveMerge::AttachSource() {
  SqliteDatabase& db = archive_.Database();
  db.Execute(kMergeCacheSize);
  if (attached_) return;
  // Read-only: attached writable, the other archive would be locked for
  // writing with this one, and one in rollback-journal mode (a copy made by
  // VACUUM INTO, say) would then wait for its own reader forever.
  SqliteStatement attach(db, "ATTACH DATABASE ? AS source");
  attach.Bind(1, std::string_view(ReadOnlyUri(*source_.SourceArchive)));
  attach.Step();
  attached_ = true;
  // Only looked up frame by frame: its cache counts against the import's memory.
  db.Execute("PRAGMA source.cache_size = -1024");
  sourceTime_ = std::make_unique<SqliteStatement>(
      db, "SELECT received_utc FROM source.frames WHERE bus_time = ? AND frame_hex = ?");
}

std::optional<std::string> ArchiveMerge::SourceTime(std::int64_t busTime) {
  std::optional<std::string> time;
  sourceTime_->Bind(1, busTime);
  sourceTime_->Bind(2, std::string_view(hex_));
  if (sourceTime_->Step() && !sourceTime_->IsNull(0)) time = std::string(sourceTime_->Text(0));
  sourceTime_->Reset();
  return time;
}

void ArchiveMerge::Detach() {
  if (!attached_ || transaction_) return;
  // The statement that reads the other archive must go before the archive.
  sourceTime_.reset();
  archive_.Database().ExecuteQuietly("DETACH source");
  attached_ = false;
}

void ArchiveMerge::CopySourceLogs() {
  SqliteDatabase& db = archive_.Database();
  const std::string inRange = RangeCondition(source_.Range, "sf.received_utc");
  const std::int64_t lastLogBefore = db.QueryInteger("SELECT coalesce(max(id), 0) FROM main.logs");
  // An archive of version 1 has no identities: its logs are known by path,
  // station and time of import.
  const bool sourceHasIdentities = db.QueryInteger("PRAGMA source.user_version") >= 2;
  std::string sourceLogs = std::string("SELECT s.id, s.path, s.station, s.imported_utc, ") +
                           (sourceHasIdentities ? "s.content_bytes, s.content_sha256, s.head_sha256"
                                                : "NULL, NULL, NULL") +
                           ", s.frame_lines, s.new_frames, s.cut_frames FROM source.logs s";
  if (source_.Range.Limited()) {
    sourceLogs +=
        " WHERE s.id IN (SELECT r.log_id FROM source.receptions r JOIN source.frames sf ON sf.id "
        "= r.frame_id WHERE " +
        inRange + ")";
  }
  db.Execute(
      "CREATE TEMP TABLE IF NOT EXISTS merged_logs (source_id INTEGER PRIMARY KEY, main_id "
      "INTEGER NOT NULL)");
  db.Execute("DELETE FROM temp.merged_logs");
  // The one rule of import: the same station and the same bytes are the
  // same log, whatever its path or time of import. A row without an
  // identity matches a row of this archive from before the merge with the
  // same path, station and time of import, each such row taken once.
  SqliteStatement byIdentity(db,
                             "SELECT id FROM main.logs WHERE station IS ? AND content_bytes = ? "
                             "AND content_sha256 = ? ORDER BY id LIMIT 1");
  SqliteStatement byPath(db,
                         "SELECT id FROM main.logs WHERE path = ? AND station IS ? AND "
                         "imported_utc = ? AND content_bytes IS NULL AND id <= ? AND id NOT IN "
                         "(SELECT main_id FROM temp.merged_logs) ORDER BY id LIMIT 1");
  SqliteStatement insert(db,
                         "INSERT INTO main.logs (path, station, imported_utc, frame_lines, "
                         "new_frames, cut_frames, content_bytes, content_sha256, head_sha256) "
                         "SELECT path, station, imported_utc, frame_lines, new_frames, cut_frames, "
                         "?, ?, ? FROM source.logs WHERE id = ?");
  SqliteStatement map(db, "INSERT INTO temp.merged_logs VALUES (?, ?)");
  SqliteStatement rows(db, sourceLogs + " ORDER BY s.id");
  while (rows.Step()) {
    const std::int64_t sourceId = rows.Integer(0);
    std::optional<std::int64_t> mainId;
    const bool identified = !rows.IsNull(4);
    SqliteStatement& find = identified ? byIdentity : byPath;
    if (identified) {
      if (rows.IsNull(2)) {
        find.BindNull(1);
      } else {
        find.Bind(1, rows.Text(2));
      }
      find.Bind(2, rows.Integer(4));
      find.Bind(3, rows.Text(5));
    } else {
      find.Bind(1, rows.Text(1));
      if (rows.IsNull(2)) {
        find.BindNull(2);
      } else {
        find.Bind(2, rows.Text(2));
      }
      find.Bind(3, rows.Text(3));
      find.Bind(4, lastLogBefore);
    }
    if (find.Step()) mainId = find.Integer(0);
    find.Reset();
    if (!mainId) {
      for (int column = 4; column <= 6; ++column) {
        if (rows.IsNull(column)) {
          insert.BindNull(column - 3);
        } else if (column == 4) {
          insert.Bind(1, rows.Integer(4));
        } else {
          insert.Bind(column - 3, rows.Text(column));
        }
      }
      insert.Bind(4, sourceId);
      insert.Step();
      insert.Reset();
      mainId = db.LastInsertId();
    }
    map.Bind(1, sourceId);
    map.Bind(2, *mainId);
    map.Step();
    map.Reset();
  }
  db.Execute(
      "INSERT OR IGNORE INTO main.receptions (frame_id, log_id, line_number, received_utc) "
      "SELECT mf.id, ml.main_id, r.line_number, r.received_utc FROM source.receptions r "
      "JOIN source.frames sf ON sf.id = r.frame_id "
      "JOIN main.frames mf ON mf.bus_time = sf.bus_time AND mf.frame_hex = sf.frame_hex "
      "JOIN temp.merged_logs ml ON ml.source_id = r.log_id WHERE " +
      inRange);
  if (source_.Range.Limited()) {
    // A log row this merge made counts what the merge brought of it: the
    // frame lines within the range, and of those the frames new here.
    SqliteStatement count(
        db,
        "UPDATE main.logs SET frame_lines = (SELECT count(*) FROM source.receptions r JOIN "
        "source.frames sf ON sf.id = r.frame_id JOIN temp.merged_logs ml ON ml.source_id = "
        "r.log_id WHERE ml.main_id = main.logs.id AND " +
            inRange +
            "), new_frames = (SELECT count(DISTINCT mf.id) FROM source.receptions r JOIN "
            "source.frames sf ON sf.id = r.frame_id JOIN main.frames mf ON mf.bus_time = "
            "sf.bus_time AND mf.frame_hex = sf.frame_hex JOIN temp.merged_logs ml ON "
            "ml.source_id = r.log_id WHERE ml.main_id = main.logs.id AND mf.id > ? AND " +
            inRange + "), cut_frames = 0 WHERE id > ?");
    count.Bind(1, lastFrameBefore_);
    count.Bind(2, lastLogBefore);
    count.Step();
  }
  db.Execute("DROP TABLE temp.merged_logs");
}

}  // namespace kestrovan
