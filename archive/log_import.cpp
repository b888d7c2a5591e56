#include <ctime>

#include "archive/archive_frame_rows.h"
#include "archive/archive_import.h"
#include "archive/channel_columns.h"
#include "archive/utf8_text.h"
#include "decoder/channels.h"
#include "decoder/frame.h"
#include "decoder/utc_time.h"

namespace kestrovan {

namespace {

// The page cache of an import: large enough to keep the pages a log's
// frames touch again and again instead of reading and writing one page a
// frame (frames whose bus times do not follow each other, such as random
// digits, go to random pages of the frames' index), and a bound on the
// import's memory whatever the log's size: an import stays under 100 MB.
constexpr const char* kImportCacheSize = "PRAGMA cache_size = -65536";  // KiB

}  // namespace

struct ArchiveImport::Statements {
  explicit Statements(SqliteDatabase& db)
      : frames(db),
        insertReception(db, "INSERT OR IGNORE INTO receptions VALUES (?, ?, ?, ?)"),
        findLegacyLog(db,
                      "SELECT id FROM logs WHERE path = ? AND station IS ? AND content_bytes IS "
                      "NULL ORDER BY id LIMIT 1"),
        findCandidates(db,
                       "SELECT id, content_bytes, content_sha256, head_sha256 FROM logs WHERE "
                       "station IS ? AND id <> ? AND content_bytes IS NOT NULL AND (head_sha256 = "
                       "? OR content_bytes < ?) ORDER BY id"),
        insertLog(db,
                  "INSERT INTO logs (path, station, imported_utc, frame_lines, new_frames, "
                  "cut_frames) VALUES (?, ?, ?, 0, 0, 0)"),
        updateLog(db,
                  "UPDATE logs SET frame_lines = ?, new_frames = ?, cut_frames = ?, content_bytes "
                  "= ?, content_sha256 = ?, head_sha256 = ? WHERE id = ?") {}
  ArchiveFrameRows frames;
  SqliteStatement insertReception;
  SqliteStatement findLegacyLog;
  SqliteStatement findCandidates;
  SqliteStatement insertLog;
  SqliteStatement updateLog;
  // Made with the temporary table it writes to.
  std::unique_ptr<SqliteStatement> keepReception;
};

ArchiveImport::ArchiveImport(MissionArchive& archive, ImportSource source, ErrorListener failed)
    : ImportWriter(archive.Path(), std::move(source), std::move(failed)), archive_(archive) {
  try {
    statements_ = std::make_unique<Statements>(archive_.Database());
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

ArchiveImport::~ArchiveImport() {
  Rollback();
}

void ArchiveImport::BeginTransaction() {
  transaction_.emplace(archive_.Database());
}

void ArchiveImport::Commit() {
  SettleLogRow();
  WriteLogRow();
  transaction_->Commit();
  transaction_.reset();
}

void ArchiveImport::Rollback() {
  transaction_.reset();
}

void ArchiveImport::BeginRun() {
  archive_.Database().Execute(kImportCacheSize);
  BeginTransaction();
  OpenLogRow();
}

void ArchiveImport::OpenLogRow() {
  Statements& s = *statements_;
  auto bindStation = [this](SqliteStatement& statement, int index) {
    if (source_.Station) {
      statement.Bind(index, std::string_view(*source_.Station));
    } else {
      statement.BindNull(index);
    }
  };
  newFramesBefore_ = 0;
  legacyMatch_.reset();
  // A log of version 1 has no identity: known by path and station as it was.
  if (source_.LogPath != "-") {
    s.findLegacyLog.Bind(1, std::string_view(source_.LogPath));
    bindStation(s.findLegacyLog, 2);
    if (s.findLegacyLog.Step()) legacyMatch_ = s.findLegacyLog.Integer(0);
    s.findLegacyLog.Reset();
  }
  // A row of its own until the log's bytes say which log it is.
  // A path that is not UTF-8 is kept as its bytes, a BLOB: as text,
  // readers such as Python's sqlite3 module would fail on the whole row.
  if (IsValidUtf8(source_.LogPath)) {
    s.insertLog.Bind(1, std::string_view(source_.LogPath));
  } else {
    s.insertLog.BindBlob(1, source_.LogPath);
  }
  bindStation(s.insertLog, 2);
  s.insertLog.Bind(3, std::string_view(FormatUtc(std::time(nullptr))));
  s.insertLog.Step();
  s.insertLog.Reset();
  logId_ = archive_.Database().LastInsertId();
  SqliteDatabase& db = archive_.Database();
  db.Execute(
      "CREATE TEMP TABLE IF NOT EXISTS run_receptions (frame_id INTEGER NOT NULL, line_number "
      "INTEGER NOT NULL, received_utc TEXT)");
  db.Execute("DELETE FROM temp.run_receptions");
  keepingReceptions_ = true;
}

void ArchiveImport::LookUpCandidates() {
  log_.LookingUpCandidates();
  Statements& s = *statements_;
  SqliteStatement& find = s.findCandidates;
  if (source_.Station) {
    find.Bind(1, std::string_view(*source_.Station));
  } else {
    find.BindNull(1);
  }
  find.Bind(2, logId_);
  find.Bind(3, std::string_view(log_.Identity().HeadSha256()));
  find.Bind(4, static_cast<std::int64_t>(kLogHeadBytes));
  while (find.Step()) {
    LogIdentity stored;
    stored.Bytes = static_cast<std::uint64_t>(find.Integer(1));
    stored.ContentSha256 = std::string(find.Text(2));
    stored.HeadSha256 = find.IsNull(3) ? "" : std::string(find.Text(3));
    log_.AddCandidate(find.Integer(0), std::move(stored));
  }
  find.Reset();
  if (!log_.HasCandidates() && !legacyMatch_) {
    // No log of the archive can be this one: nothing to keep aside.
    keepingReceptions_ = false;
    archive_.Database().Execute("DELETE FROM temp.run_receptions");
  }
}

void ArchiveImport::SettleLogRow() {
  if (!keepingReceptions_) return;
  if (!log_.CandidatesLookedUp()) LookUpCandidates();  // a log shorter than its head
  std::optional<std::int64_t> match = log_.Match();
  if (!match) match = legacyMatch_;
  keepingReceptions_ = false;
  SqliteDatabase& db = archive_.Database();
  if (match) {
    // The log the archive holds: its lines read before add nothing but an
    // earlier time (one an earlier rule put a day late), new lines add their
    // receptions; the row of this run goes.
    SqliteStatement move(db,
                         "INSERT INTO receptions AS r SELECT frame_id, ?, line_number, "
                         "received_utc FROM temp.run_receptions WHERE true ON CONFLICT DO "
                         "UPDATE SET received_utc = excluded.received_utc WHERE "
                         "excluded.received_utc < r.received_utc");
    move.Bind(1, *match);
    move.Step();
    SqliteStatement drop(db,
                         "DELETE FROM receptions WHERE log_id = ? AND frame_id IN (SELECT "
                         "frame_id FROM temp.run_receptions)");
    drop.Bind(1, logId_);
    drop.Step();
    SqliteStatement dropLog(db, "DELETE FROM logs WHERE id = ?");
    dropLog.Bind(1, logId_);
    dropLog.Step();
    SqliteStatement before(db, "SELECT new_frames FROM logs WHERE id = ?");
    before.Bind(1, *match);
    before.Step();
    newFramesBefore_ = before.Integer(0);
    logId_ = *match;
  }
  db.Execute("DELETE FROM temp.run_receptions");
}

void ArchiveImport::WriteLogRow() {
  Statements& s = *statements_;
  const ImportCounts& counts = log_.Counts();
  s.updateLog.Bind(1, static_cast<std::int64_t>(counts.FrameLines));
  s.updateLog.Bind(2, newFramesBefore_ + static_cast<std::int64_t>(counts.NewFrames));
  s.updateLog.Bind(3, static_cast<std::int64_t>(counts.CutFrames));
  const LogIdentity identity = log_.Identity().Identity();
  s.updateLog.Bind(4, static_cast<std::int64_t>(identity.Bytes));
  s.updateLog.Bind(5, std::string_view(identity.ContentSha256));
  s.updateLog.Bind(6, std::string_view(identity.HeadSha256));
  s.updateLog.Bind(7, logId_);
  s.updateLog.Step();
  s.updateLog.Reset();
}

void ArchiveImport::AddFrame(const FrameRecord& frame) {
  const std::int64_t lineNumber = log_.LineNumber();
  Statements& s = *statements_;
  SqliteDatabase& db = archive_.Database();
  ArchivedHex(frame, hex_);
  // The time is bound without a copy, as the digits are (ArchiveFrameRows).
  std::optional<std::string_view> time;
  if (log_.FrameTime()) {
    FormatUtc(*log_.FrameTime(), timeText_);
    time = timeText_;
  } else {
    ++log_.Counts().WithoutTime;
  }
  const bool timed = time.has_value();
  const ArchiveFrameRows::Row row = s.frames.Add(frame, hex_, time);
  if (row.New) ++log_.Counts().NewFrames;
  const std::int64_t id = row.Id;
  s.insertReception.Bind(1, id);
  s.insertReception.Bind(2, logId_);
  s.insertReception.Bind(3, lineNumber);
  if (timed) {
    s.insertReception.BindWithoutCopy(4, *time);
  } else {
    s.insertReception.BindNull(4);
  }
  s.insertReception.Step();
  s.insertReception.Reset();
  if (keepingReceptions_) {
    if (!s.keepReception) {
      s.keepReception =
          std::make_unique<SqliteStatement>(db, "INSERT INTO temp.run_receptions VALUES (?, ?, ?)");
    }
    SqliteStatement& keep = *s.keepReception;
    keep.Bind(1, id);
    keep.Bind(2, lineNumber);
    if (timed) {
      keep.BindWithoutCopy(3, *time);
    } else {
      keep.BindNull(3);
    }
    keep.Step();
    keep.Reset();
  }
}

}  // namespace kestrovan
