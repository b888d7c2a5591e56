#include "archive/archive_import.h"

#include <ctime>

#include "archive/channel_columns.h"
#include "decoder/frame.h"

namespace kestrovan {

namespace {

// The page cache of an import: large enough to keep the pages a log's
// frames touch again and again (the unique index on frame_hex takes each
// frame to a random page of it) instead of reading and writing one page a
// frame, and a bound on the import's memory whatever the log's size: an
// import stays under 100 MB.
constexpr const char* kImportCacheSize = "PRAGMA cache_size = -65536";  // KiB
// A merge reads the other archive too (its own cache and a reading
// connection's): the archive's cache gives up a megabyte for them.
constexpr const char* kMergeCacheSize = "PRAGMA cache_size = -64512";

std::string InsertFrameSql() {
  std::string sql = "INSERT INTO frames (frame_hex, bus_time, mux_slot, received_utc";
  for (const std::string& column : ChannelColumnNames()) sql += ", " + column;
  sql += ") VALUES (?, ?, ?, ?";
  for (int i = 0; i < kChannelCount; ++i) sql += ", ?";
  sql += ") ON CONFLICT (frame_hex) DO NOTHING";
  return sql;
}

constexpr int kFirstChannelParameter = 5;

// A followed log's frames are committed, and so synced to disk, this often.
constexpr std::chrono::seconds kFollowedBatchLength{1};

char UpperHex(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

struct ArchiveImport::Statements {
  explicit Statements(SqliteDatabase& db)
      : insertFrame(db, InsertFrameSql()),
        findFrame(db, "SELECT id, received_utc FROM frames WHERE frame_hex = ?"),
        setFrameTime(db, "UPDATE frames SET received_utc = ? WHERE id = ?"),
        insertReception(db, "INSERT OR IGNORE INTO receptions VALUES (?, ?, ?, ?)"),
        findLog(db,
                "SELECT id, new_frames FROM logs WHERE path = ? AND station IS ? ORDER BY id "
                "LIMIT 1"),
        insertLog(db,
                  "INSERT INTO logs (path, station, imported_utc, frame_lines, new_frames, "
                  "cut_frames) VALUES (?, ?, ?, 0, 0, 0)"),
        updateLog(db,
                  "UPDATE logs SET frame_lines = ?, new_frames = ?, cut_frames = ? WHERE id = ?") {}
  SqliteStatement insertFrame;
  SqliteStatement findFrame;
  SqliteStatement setFrameTime;
  SqliteStatement insertReception;
  SqliteStatement findLog;
  SqliteStatement insertLog;
  SqliteStatement updateLog;
  // A merge's: the receive time the other archive holds for a frame.
  std::unique_ptr<SqliteStatement> sourceTime;
};

ArchiveImport::ArchiveImport(MissionArchive& archive, ImportSource source, ErrorListener failed)
    : archive_(archive), source_(std::move(source)), failed_(std::move(failed)) {
  try {
    statements_ = std::make_unique<Statements>(archive_.Database());
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

ArchiveImport::~ArchiveImport() {
  Rollback();
  Detach();
}

void ArchiveImport::Detach() {
  if (!attached_ || inTransaction_) return;
  // The statement that reads the other archive must go before the archive.
  statements_->sourceTime.reset();
  sqlite3_exec(archive_.Database().Handle(), "DETACH source", nullptr, nullptr, nullptr);
  attached_ = false;
}

void ArchiveImport::Fail(const std::string& why) {
  if (!error_) {
    error_ = FileError{archive_.Path(), why};
    if (failed_) failed_(*error_);
  }
  Rollback();
  inRun_ = false;
}

void ArchiveImport::Begin() {
  archive_.Database().Execute("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void ArchiveImport::Commit() {
  archive_.Database().Execute("COMMIT");
  inTransaction_ = false;
  batchOpen_ = false;
}

void ArchiveImport::Rollback() {
  if (!inTransaction_) return;
  sqlite3_exec(archive_.Database().Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  batchOpen_ = false;
}

void ArchiveImport::CommitDue() {
  if (error_ || !batchOpen_ ||
      std::chrono::steady_clock::now() - batchBegun_ < kFollowedBatchLength) {
    return;
  }
  try {
    WriteLogRow();
    Commit();
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

ImportCounts ArchiveImport::TotalCounts() const {
  return {runsBefore_.FrameLines + counts_.FrameLines, runsBefore_.NewFrames + counts_.NewFrames,
          runsBefore_.CutFrames + counts_.CutFrames};
}

void ArchiveImport::Started(const BytePath&) {
  if (error_) return;
  try {
    // A run that went before (a followed log read again from its start)
    // was whole when it finished.
    if (inTransaction_) {
      WriteLogRow();
      Commit();
    }
    runsBefore_ = TotalCounts();
    counts_ = {};
    clock_ = {};
    frameTime_.reset();
    lineNumber_ = 0;
    lastFrameCut_ = false;
    SqliteDatabase& db = archive_.Database();
    db.Execute(source_.SourceArchive ? kMergeCacheSize : kImportCacheSize);
    if (source_.SourceArchive && !attached_) {
      // Outside the transaction: SQLite attaches only there.
      SqliteStatement attach(db, "ATTACH DATABASE ? AS source");
      attach.Bind(1, std::string_view(source_.SourceArchive->Bytes()));
      attach.Step();
      attached_ = true;
      // Only looked up frame by frame: its cache counts against the import's memory.
      db.Execute("PRAGMA source.cache_size = -1024");
      statements_->sourceTime = std::make_unique<SqliteStatement>(
          db, "SELECT received_utc FROM source.frames WHERE frame_hex = ?");
    }
    Begin();
    if (!source_.SourceArchive) OpenLogRow();
    inRun_ = true;
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

void ArchiveImport::OpenLogRow() {
  Statements& s = *statements_;
  const bool knownAgain = source_.LogPath != "-";
  auto bindStation = [this](SqliteStatement& statement, int index) {
    if (source_.Station) {
      statement.Bind(index, std::string_view(*source_.Station));
    } else {
      statement.BindNull(index);
    }
  };
  newFramesBefore_ = 0;
  if (knownAgain) {
    s.findLog.Bind(1, std::string_view(source_.LogPath));
    bindStation(s.findLog, 2);
    const bool found = s.findLog.Step();
    if (found) {
      logId_ = s.findLog.Integer(0);
      newFramesBefore_ = s.findLog.Integer(1);
    }
    s.findLog.Reset();
    if (found) return;
  }
  s.insertLog.Bind(1, std::string_view(source_.LogPath));
  bindStation(s.insertLog, 2);
  s.insertLog.Bind(3, std::string_view(FormatUtc(std::time(nullptr))));
  s.insertLog.Step();
  s.insertLog.Reset();
  logId_ = archive_.Database().LastInsertId();
}

void ArchiveImport::WriteLogRow() {
  if (source_.SourceArchive) return;
  Statements& s = *statements_;
  s.updateLog.Bind(1, static_cast<std::int64_t>(counts_.FrameLines));
  s.updateLog.Bind(2, newFramesBefore_ + static_cast<std::int64_t>(counts_.NewFrames));
  s.updateLog.Bind(3, static_cast<std::int64_t>(counts_.CutFrames));
  s.updateLog.Bind(4, logId_);
  s.updateLog.Step();
  s.updateLog.Reset();
}

void ArchiveImport::LineHead(std::string_view head, bool frameLine) {
  if (frameLine) {
    frameTime_ = clock_.FrameLine(head);
  } else {
    ++lineNumber_;
    clock_.OtherLine(head);
  }
}

void ArchiveImport::FrameDecoded(std::uint64_t, const FrameRecord& frame) {
  ++lineNumber_;
  ++counts_.FrameLines;
  lastFrameCut_ = !CheckFrameText(frame.FrameText).Whole();
  if (lastFrameCut_) ++counts_.CutFrames;
  if (error_) return;
  try {
    // After a run, a followed log's new frames: they go in in batches.
    const bool followed = !inRun_;
    if (followed && inTransaction_ && !batchOpen_) {
      WriteLogRow();
      Commit();
    }
    if (followed && !inTransaction_) {
      Begin();
      batchOpen_ = true;
      batchBegun_ = std::chrono::steady_clock::now();
    }
    if (!lastFrameCut_) ImportFrame(frame, lineNumber_);
    if (followed) {
      WriteLogRow();
      CommitDue();
    }
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

void ArchiveImport::FrameReplaced(std::uint64_t, const FrameRecord& frame) {
  // The last frame again, from its whole line: it may have become whole.
  if (error_ || !lastFrameCut_ || !CheckFrameText(frame.FrameText).Whole()) return;
  lastFrameCut_ = false;
  --counts_.CutFrames;
  try {
    const bool own = !inTransaction_;
    if (own) Begin();
    ImportFrame(frame, lineNumber_);
    WriteLogRow();
    if (own) Commit();
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

void ArchiveImport::ImportFrame(const FrameRecord& frame, std::int64_t lineNumber) {
  Statements& s = *statements_;
  SqliteDatabase& db = archive_.Database();
  hex_.assign(frame.FrameText, kFrameMarker.size(), kFrameHexDigits);
  for (char& c : hex_) c = UpperHex(c);

  std::optional<std::string> time;
  if (s.sourceTime) {
    s.sourceTime->Bind(1, std::string_view(hex_));
    if (s.sourceTime->Step() && !s.sourceTime->IsNull(0)) time = std::string(s.sourceTime->Text(0));
    s.sourceTime->Reset();
  } else if (frameTime_) {
    time = FormatUtc(*frameTime_);
  }

  SqliteStatement& insert = s.insertFrame;
  insert.Bind(1, std::string_view(hex_));
  insert.Bind(2, static_cast<std::int64_t>(frame.BusTime));
  const int slot = frame.MuxSlot();
  insert.Bind(3, static_cast<std::int64_t>(slot));
  if (time) {
    insert.Bind(4, std::string_view(*time));
  } else {
    insert.BindNull(4);
  }
  for (int c = 0; c < kChannelCount; ++c) {
    if (CarriesChannel(slot, c)) {
      insert.Bind(kFirstChannelParameter + c, frame.Values[static_cast<std::size_t>(c)]);
    } else {
      insert.BindNull(kFirstChannelParameter + c);
    }
  }
  insert.Step();
  insert.Reset();

  std::int64_t id = 0;
  if (db.Changes() == 1) {
    id = db.LastInsertId();
    ++counts_.NewFrames;
  } else {
    // Known already: this reception may be the earliest.
    s.findFrame.Bind(1, std::string_view(hex_));
    s.findFrame.Step();
    id = s.findFrame.Integer(0);
    const bool earlier = time && (s.findFrame.IsNull(1) || *time < s.findFrame.Text(1));
    s.findFrame.Reset();
    if (earlier) {
      s.setFrameTime.Bind(1, std::string_view(*time));
      s.setFrameTime.Bind(2, id);
      s.setFrameTime.Step();
      s.setFrameTime.Reset();
    }
  }
  if (source_.SourceArchive) return;  // its receptions come with its logs
  s.insertReception.Bind(1, id);
  s.insertReception.Bind(2, logId_);
  s.insertReception.Bind(3, lineNumber);
  if (time) {
    s.insertReception.Bind(4, std::string_view(*time));
  } else {
    s.insertReception.BindNull(4);
  }
  s.insertReception.Step();
  s.insertReception.Reset();
}

void ArchiveImport::Finished() {
  if (error_) return;
  try {
    if (inRun_ && !runEndedBefore_) {
      WriteLogRow();
      inRun_ = false;
    } else if (inTransaction_) {
      // A followed log read again from its start: nobody ends that run but
      // its Finished, and the archive must not stay locked until more comes.
      inRun_ = false;
      WriteLogRow();
      Commit();
    }
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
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

void ArchiveImport::RunEnded(bool readWhole) {
  runEndedBefore_ = true;
  if (!error_ && inTransaction_) {
    try {
      if (readWhole || batchOpen_) {
        if (source_.SourceArchive) CopySourceLogs();
        WriteLogRow();
        Commit();
      } else {
        Rollback();
      }
    } catch (const SqliteError& e) {
      Fail(e.what());
    }
  }
  Rollback();
  inRun_ = false;
  Detach();
}

}  // namespace kestrovan
