#include "server/server_import.h"

#include <charconv>
#include <ctime>

#include "archive/channel_columns.h"
#include "decoder/frame.h"
#include "server/copy_text.h"
#include "server/server_upload.h"
#include "server/staged_frames.h"

namespace kestrovan {

namespace {

// COPY rows are sent a quarter of a megabyte at a time.
constexpr std::size_t kCopyChunk = 256 * 1024;

constexpr const char* kInsertReceptionsSql =
    "INSERT INTO receptions (frame_id, log_id, line_number, received_utc) "
    "SELECT f.id, $1, s.line_number, s.received_utc FROM staged_frames s "
    "JOIN frames f ON f.frame_hex = s.frame_hex ON CONFLICT DO NOTHING";

// One log at a time per log: two imports of one log wait for each other.
constexpr const char* kLockLogSql =
    "SELECT pg_advisory_xact_lock(hashtextextended(coalesce($1, '') || chr(10) || $2, 0))";

// The one rule that knows a log again: the same path, the same station. A
// log read from standard input is never known again.
constexpr const char* kFindLogSql =
    "SELECT id, new_frames FROM logs WHERE path = $1 AND station IS NOT DISTINCT FROM $2 "
    "ORDER BY id LIMIT 1";

char UpperHex(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendInteger(std::string& row, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  row.append(digits, end);
}

void AppendDouble(std::string& row, double value) {
  // The shortest text that reads back as the same double.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  row.append(digits, end);
}

PgParameter StationParameter(const std::optional<std::string>& station) {
  return station ? PgParameter(*station) : std::nullopt;
}

}  // namespace

ServerImport::ServerImport(ServerArchive& archive, ImportSource source, ErrorListener failed)
    : archive_(archive), source_(std::move(source)), failed_(std::move(failed)) {}

ServerImport::~ServerImport() {
  Rollback();
}

void ServerImport::Fail(const std::string& why) {
  if (!error_) {
    error_ = FileError{archive_.Path(), why};
    if (failed_) failed_(*error_);
  }
  Rollback();
  inRun_ = false;
}

void ServerImport::Rollback() {
  if (!inBatch_) return;
  archive_.Connection().RollbackQuietly();
  inBatch_ = false;
  rows_.clear();
}

void ServerImport::BeginBatch() {
  PgConnection& db = archive_.Connection();
  db.Execute("BEGIN");
  inBatch_ = true;
  db.Execute(CreateStagedFramesSql());
  db.StartCopy("COPY staged_frames FROM STDIN");
}

void ServerImport::Started(const BytePath&) {
  if (error_) return;
  try {
    // A run that went before (a followed log read again from its start)
    // was whole when it finished.
    if (inBatch_) CommitBatch();
    counts_ = {};
    clock_ = {};
    frameTime_.reset();
    lineNumber_ = 0;
    lastFrameCut_ = false;
    logId_.reset();
    // An upload sends the other archive's rows at its end, not frame by frame.
    if (source_.SourceArchive) {
      uploadPending_ = true;
    } else {
      BeginBatch();
    }
    inRun_ = true;
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

void ServerImport::LineHead(std::string_view head, bool frameLine) {
  if (frameLine) {
    frameTime_ = clock_.FrameLine(head);
  } else {
    ++lineNumber_;
    clock_.OtherLine(head);
  }
}

void ServerImport::StageFrame(const FrameRecord& frame, std::int64_t lineNumber) {
  std::string& row = rows_;
  AppendInteger(row, lineNumber);
  row += '\t';
  for (std::size_t i = 0; i < kFrameHexDigits; ++i) {
    row += UpperHex(frame.FrameText[kFrameMarker.size() + i]);
  }
  row += '\t';
  AppendInteger(row, static_cast<std::int64_t>(frame.BusTime));
  row += '\t';
  const int slot = frame.MuxSlot();
  AppendInteger(row, slot);
  row += '\t';
  if (frameTime_) {
    row += FormatUtc(*frameTime_);
  } else {
    AppendCopyNull(row);
    ++counts_.WithoutTime;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    row += '\t';
    if (CarriesChannel(slot, c)) {
      AppendDouble(row, frame.Values[static_cast<std::size_t>(c)]);
    } else {
      AppendCopyNull(row);
    }
  }
  row += '\n';
  if (rows_.size() >= kCopyChunk) {
    archive_.Connection().PutCopyData(rows_);
    rows_.clear();
  }
}

void ServerImport::FrameDecoded(std::uint64_t, const FrameRecord& frame) {
  ++lineNumber_;
  ++counts_.FrameLines;
  lastFrameCut_ = !CheckFrameText(frame.FrameText).Whole();
  if (lastFrameCut_) ++counts_.CutFrames;
  if (error_ || source_.SourceArchive) return;
  try {
    // After a run, a followed log's new frames: each is a transaction of its own.
    const bool own = !inRun_;
    if (own && inBatch_) CommitBatch();
    if (own) BeginBatch();
    if (!lastFrameCut_) StageFrame(frame, lineNumber_);
    if (own) CommitBatch();
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

void ServerImport::FrameReplaced(std::uint64_t, const FrameRecord& frame) {
  // The last frame again, from its whole line: it may have become whole.
  if (error_ || source_.SourceArchive || !lastFrameCut_ ||
      !CheckFrameText(frame.FrameText).Whole()) {
    return;
  }
  lastFrameCut_ = false;
  --counts_.CutFrames;
  try {
    const bool own = !inBatch_;
    if (own) BeginBatch();
    StageFrame(frame, lineNumber_);
    if (own) CommitBatch();
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

void ServerImport::Finished() {
  if (error_) return;
  try {
    if (inRun_ && !runEndedBefore_) {
      inRun_ = false;
    } else if (inBatch_) {
      // A followed log read again from its start: nobody ends that run but
      // its Finished.
      inRun_ = false;
      CommitBatch();
    }
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

void ServerImport::WriteLogRow() {
  PgConnection& db = archive_.Connection();
  const std::string path = source_.LogPath;
  const PgParameter station = StationParameter(source_.Station);
  if (!logId_) {
    if (path != "-") {
      const PgResult found = db.Query(kFindLogSql, {path, station});
      if (found.Rows() == 1) {
        logId_ = found.Integer(0, 0);
        newFramesBefore_ = found.Integer(0, 1);
      }
    }
    if (!logId_) {
      newFramesBefore_ = 0;
      const PgResult made = db.Query(
          "INSERT INTO logs (path, station, imported_utc, frame_lines, new_frames, cut_frames) "
          "VALUES ($1, $2, $3, 0, 0, 0) RETURNING id",
          {path, station, FormatUtc(std::time(nullptr))});
      logId_ = made.Integer(0, 0);
    }
  }
  db.Query(kInsertReceptionsSql, {std::to_string(*logId_)});
  db.Query("UPDATE logs SET frame_lines = $1, new_frames = $2, cut_frames = $3 WHERE id = $4",
           {std::to_string(counts_.FrameLines),
            std::to_string(newFramesBefore_ + static_cast<std::int64_t>(counts_.NewFrames)),
            std::to_string(counts_.CutFrames), std::to_string(*logId_)});
}

void ServerImport::CommitBatch() {
  PgConnection& db = archive_.Connection();
  if (!rows_.empty()) db.PutCopyData(rows_);
  rows_.clear();
  db.EndCopy();
  const std::optional<std::int64_t> knownLog = logId_;
  try {
    // The log's lock first: nothing else is held while waiting for it.
    if (!logId_ && source_.LogPath != "-") {
      db.Query(kLockLogSql, {StationParameter(source_.Station), source_.LogPath});
    }
    counts_.NewFrames += static_cast<std::uint64_t>(MergeStagedFrames(db));
    WriteLogRow();
    db.Query("SELECT pg_notify($1, $2)",
             {std::string(kArchiveNotifyChannel), std::to_string(*logId_)});
    db.Execute("COMMIT");
  } catch (...) {
    logId_ = knownLog;
    throw;
  }
  inBatch_ = false;
}

void ServerImport::RunEnded(bool readWhole) {
  runEndedBefore_ = true;
  if (!error_) {
    try {
      if (readWhole && uploadPending_) {
        inBatch_ = true;  // rolled back by Fail
        const UploadCounts sent =
            UploadArchiveFile(archive_.Connection(), *source_.SourceArchive, source_.Range);
        counts_.NewFrames = static_cast<std::uint64_t>(sent.NewFrames);
        counts_.WithoutTime = static_cast<std::uint64_t>(sent.WithoutTime);
        inBatch_ = false;
      } else if (readWhole && inBatch_) {
        CommitBatch();
      }
    } catch (const PgError& e) {
      Fail(e.what());
    } catch (const SqliteError& e) {
      Fail(source_.SourceArchive->Bytes() + ": " + e.what());
    }
  }
  uploadPending_ = false;
  Rollback();
  inRun_ = false;
}

}  // namespace kestrovan
