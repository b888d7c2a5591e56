#include <ctime>

#include "archive/archive_import.h"
#include "archive/channel_columns.h"
#include "decoder/frame.h"

namespace kestrovan {

namespace {

// The page cache of an import: large enough for SQLite to keep the unique
// index's hot pages, small enough that an import of any size stays within a
// few megabytes.
constexpr const char* kImportCacheSize = "PRAGMA cache_size = -6144";  // KiB

std::string InsertFrameSql() {
  std::string sql = "INSERT INTO frames (frame_hex, bus_time, mux_slot, received_utc";
  for (const std::string& column : ChannelColumnNames()) sql += ", " + column;
  sql += ") VALUES (?, ?, ?, ?";
  for (int i = 0; i < kChannelCount; ++i) sql += ", ?";
  sql += ") ON CONFLICT (frame_hex) DO NOTHING";
  return sql;
}

constexpr int kFirstChannelParameter = 5;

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
  archive_.Database().Execute("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void ArchiveImport::Commit() {
  archive_.Database().Execute("COMMIT");
  inTransaction_ = false;
}

void ArchiveImport::Rollback() {
  if (!inTransaction_) return;
  sqlite3_exec(archive_.Database().Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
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
    // After a run, a followed log's new frames: each is a transaction of its own.
    const bool own = !inRun_;
    if (own && inTransaction_) {
      WriteLogRow();
      Commit();
    }
    if (own) Begin();
    if (!lastFrameCut_) ImportFrame(frame, lineNumber_);
    if (own) {
      WriteLogRow();
      Commit();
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
  if (source_.SourceArchive) {
    time = SourceTime();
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

void ArchiveImport::RunEnded(bool readWhole) {
  runEndedBefore_ = true;
  if (!error_ && inTransaction_) {
    try {
      if (readWhole) {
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
