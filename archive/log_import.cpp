#include <ctime>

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

std::string InsertFrameSql() {
  std::string sql = "INSERT INTO frames (frame_hex, bus_time, mux_slot, received_utc";
  for (const std::string& column : ChannelColumnNames()) sql += ", " + column;
  sql += ") VALUES (?, ?, ?, ?";
  for (int i = 0; i < kChannelCount; ++i) sql += ", ?";
  sql += ") ON CONFLICT (bus_time, frame_hex) DO NOTHING";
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
        findFrame(db, "SELECT id, received_utc FROM frames WHERE bus_time = ? AND frame_hex = ?"),
        setFrameTime(db, "UPDATE frames SET received_utc = ? WHERE id = ?"),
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
  SqliteStatement insertFrame;
  SqliteStatement findFrame;
  SqliteStatement setFrameTime;
  SqliteStatement insertReception;
  SqliteStatement findLegacyLog;
  SqliteStatement findCandidates;
  SqliteStatement insertLog;
  SqliteStatement updateLog;
  // Made with the temporary table it writes to.
  std::unique_ptr<SqliteStatement> keepReception;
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

void ArchiveImport::Fail(const std::string& why) {
  if (!error_) {
    error_ = FileError{archive_.Path(), why};
    if (failed_) failed_(*error_);
  }
  Rollback();
  inRun_ = false;
}

void ArchiveImport::Begin() {
  transaction_.emplace(archive_.Database());
}

void ArchiveImport::Commit() {
  transaction_->Commit();
  transaction_.reset();
  batchOpen_ = false;
}

void ArchiveImport::Rollback() {
  transaction_.reset();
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
          runsBefore_.CutFrames + counts_.CutFrames, runsBefore_.WithoutTime + counts_.WithoutTime};
}

void ArchiveImport::Started(const BytePath&) {
  if (error_) return;
  try {
    // A run that went before (a followed log read again from its start)
    // was whole when it finished.
    if (transaction_) {
      SettleLogRow();
      WriteLogRow();
      Commit();
    }
    runsBefore_ = TotalCounts();
    counts_ = {};
    clock_ = {};
    frameTime_.reset();
    lineNumber_ = 0;
    lastFrameCut_ = false;
    if (source_.SourceArchive) {
      AttachSource();  // outside the transaction: SQLite attaches only there
    } else {
      archive_.Database().Execute(kImportCacheSize);
    }
    Begin();
    if (source_.SourceArchive) {
      lastFrameBefore_ =
          archive_.Database().QueryInteger("SELECT coalesce(max(id), 0) FROM frames");
    } else {
      OpenLogRow();
    }
    inRun_ = true;
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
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
  identity_ = {};
  candidates_.clear();
  candidatesLookedUp_ = false;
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

void ArchiveImport::LogBytes(std::string_view bytes) {
  // Only a text log's run is known by its bytes: the lines a followed log
  // grows by afterwards keep the identity its run had.
  if (!inRun_ || error_ || source_.SourceArchive) return;
  try {
    identity_.AddUntilHeadThen(bytes, [this] { LookUpCandidates(); });
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

void ArchiveImport::LookUpCandidates() {
  candidatesLookedUp_ = true;
  Statements& s = *statements_;
  SqliteStatement& find = s.findCandidates;
  if (source_.Station) {
    find.Bind(1, std::string_view(*source_.Station));
  } else {
    find.BindNull(1);
  }
  find.Bind(2, logId_);
  find.Bind(3, std::string_view(identity_.HeadSha256()));
  find.Bind(4, static_cast<std::int64_t>(kLogHeadBytes));
  while (find.Step()) {
    Candidate c;
    c.Id = find.Integer(0);
    c.Stored.Bytes = static_cast<std::uint64_t>(find.Integer(1));
    c.Stored.ContentSha256 = std::string(find.Text(2));
    c.Stored.HeadSha256 = find.IsNull(3) ? "" : std::string(find.Text(3));
    // Its hash at its own length is taken as the reading passes it.
    identity_.WatchPrefix(c.Stored.Bytes);
    candidates_.push_back(std::move(c));
  }
  find.Reset();
  if (candidates_.empty() && !legacyMatch_) {
    // No log of the archive can be this one: nothing to keep aside.
    keepingReceptions_ = false;
    archive_.Database().Execute("DELETE FROM temp.run_receptions");
  }
}

void ArchiveImport::SettleLogRow() {
  if (source_.SourceArchive || !keepingReceptions_) return;
  if (!candidatesLookedUp_) LookUpCandidates();  // a log shorter than its head
  std::optional<std::int64_t> match;
  std::uint64_t matchBytes = 0;
  for (const Candidate& c : candidates_) {
    if (IsBeginningOf(c.Stored, identity_) && (!match || c.Stored.Bytes > matchBytes)) {
      match = c.Id;
      matchBytes = c.Stored.Bytes;
    }
  }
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
  if (source_.SourceArchive) return;
  Statements& s = *statements_;
  s.updateLog.Bind(1, static_cast<std::int64_t>(counts_.FrameLines));
  s.updateLog.Bind(2, newFramesBefore_ + static_cast<std::int64_t>(counts_.NewFrames));
  s.updateLog.Bind(3, static_cast<std::int64_t>(counts_.CutFrames));
  const LogIdentity identity = identity_.Identity();
  s.updateLog.Bind(4, static_cast<std::int64_t>(identity.Bytes));
  s.updateLog.Bind(5, std::string_view(identity.ContentSha256));
  s.updateLog.Bind(6, std::string_view(identity.HeadSha256));
  s.updateLog.Bind(7, logId_);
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
    if (followed && transaction_ && !batchOpen_) {
      WriteLogRow();
      Commit();
    }
    if (followed && !transaction_) {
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
    const bool own = !transaction_;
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

  // The digits and the time are bound without a copy: both stay as they are
  // until this frame's statements have run, and each is bound anew for every
  // frame.
  bool timed = true;
  if (source_.SourceArchive) {
    std::optional<std::string> time = SourceTime(static_cast<std::int64_t>(frame.BusTime));
    timed = time.has_value();
    if (timed) timeText_ = std::move(*time);
  } else if (frameTime_) {
    FormatUtc(*frameTime_, timeText_);
  } else {
    timed = false;
  }
  const std::string_view time = timeText_;

  if (!timed) ++counts_.WithoutTime;

  SqliteStatement& insert = s.insertFrame;
  insert.BindWithoutCopy(1, hex_);
  insert.Bind(2, static_cast<std::int64_t>(frame.BusTime));
  const int slot = frame.MuxSlot();
  insert.Bind(3, static_cast<std::int64_t>(slot));
  if (timed) {
    insert.BindWithoutCopy(4, time);
  } else {
    insert.BindNull(4);
  }
  const ChannelTable& channels = DefaultChannels();
  for (int c = 0; c < kChannelCount; ++c) {
    const auto channel = static_cast<std::size_t>(c);
    if (channels[channel].CarriedIn(slot)) {
      insert.Bind(kFirstChannelParameter + c, frame.Values[channel]);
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
    s.findFrame.Bind(1, static_cast<std::int64_t>(frame.BusTime));
    s.findFrame.BindWithoutCopy(2, hex_);
    s.findFrame.Step();
    id = s.findFrame.Integer(0);
    const bool earlier = timed && (s.findFrame.IsNull(1) || time < s.findFrame.Text(1));
    s.findFrame.Reset();
    if (earlier) {
      s.setFrameTime.BindWithoutCopy(1, time);
      s.setFrameTime.Bind(2, id);
      s.setFrameTime.Step();
      s.setFrameTime.Reset();
    }
  }
  if (source_.SourceArchive) return;  // its receptions come with its logs
  s.insertReception.Bind(1, id);
  s.insertReception.Bind(2, logId_);
  s.insertReception.Bind(3, lineNumber);
  if (timed) {
    s.insertReception.BindWithoutCopy(4, time);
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
      keep.BindWithoutCopy(3, time);
    } else {
      keep.BindNull(3);
    }
    keep.Step();
    keep.Reset();
  }
}

void ArchiveImport::Finished() {
  if (error_) return;
  try {
    if (inRun_ && !runEndedBefore_) {
      WriteLogRow();
      inRun_ = false;
    } else if (transaction_) {
      // A followed log read again from its start: nobody ends that run but
      // its Finished, and the archive must not stay locked until more comes.
      inRun_ = false;
      SettleLogRow();
      WriteLogRow();
      Commit();
    }
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

void ArchiveImport::RunEnded(bool readWhole) {
  runEndedBefore_ = true;
  if (!error_ && transaction_) {
    try {
      if (readWhole || batchOpen_) {
        if (source_.SourceArchive) CopySourceLogs();
        SettleLogRow();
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
