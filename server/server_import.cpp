#include "server/server_import.h"

#include <algorithm>
#include <ctime>

#include "archive/channel_columns.h"
#include "archive/utf8_text.h"
#include "decoder/frame.h"
#include "server/commit_notice.h"
#include "server/copy_binary.h"
#include "server/server_text.h"
#include "server/server_upload.h"
#include "server/staged_frames.h"
#include "server/station_log_locks.h"

namespace kestrovan {

namespace {

// A followed log's frames are committed this often.
constexpr std::chrono::seconds kFollowedBatchLength{1};

// COPY rows are sent a quarter of a megabyte at a time.
constexpr std::size_t kCopyChunk = 256 * 1024;

// The staged lines' receptions. A log read before may hold some of them
// already (a followed log read again from its start, the same log imported
// again): those are left out here.
constexpr const char* kInsertReceptionsSql =
    "INSERT INTO receptions (frame_id, log_id, line_number, received_utc) "
    "SELECT f.id, $1, s.line_number, s.received_utc FROM staged_frames s "
    "JOIN staged_frame_ids f ON f.frame_hex = s.frame_hex ON CONFLICT DO NOTHING";
// Of those held already, the ones read now with an earlier time (an earlier
// rule put a time of day a day late): they take it. Asked first, so that a
// station whose role may not update receptions imports as before while
// nothing needs mending.
constexpr const char* kAnyReceptionEarlierSql =
    "SELECT EXISTS (SELECT 1 FROM staged_frames s JOIN staged_frame_ids f ON f.frame_hex = "
    "s.frame_hex JOIN receptions r ON r.frame_id = f.id AND r.log_id = $1 AND r.line_number = "
    "s.line_number WHERE s.received_utc < r.received_utc)";
constexpr const char* kMendReceptionTimesSql =
    "UPDATE receptions r SET received_utc = s.received_utc FROM staged_frames s JOIN "
    "staged_frame_ids f ON f.frame_hex = s.frame_hex WHERE r.frame_id = f.id AND r.log_id = $1 "
    "AND r.line_number = s.line_number AND s.received_utc < r.received_utc";
// A log row made in this transaction has no receptions yet, and its staged
// lines are each staged once: no conflict to look for, which took half the
// statement's time.
constexpr const char* kInsertReceptionsOfNewLogSql =
    "INSERT INTO receptions (frame_id, log_id, line_number, received_utc) "
    "SELECT f.id, $1, s.line_number, s.received_utc FROM staged_frames s "
    "JOIN staged_frame_ids f ON f.frame_hex = s.frame_hex";

// The stored logs that may be the one read (archive/log_identity.h): of the
// same station, with its head or shorter than a head.
constexpr const char* kFindCandidatesSql =
    "SELECT id, content_bytes, content_sha256 FROM logs WHERE station IS NOT DISTINCT FROM $1 AND "
    "content_bytes IS NOT NULL AND (head_sha256 = $2 OR content_bytes < $3) ORDER BY id";

// A log of version 1 has no identity: known by path and station as it was.
constexpr const char* kFindLegacyLogSql =
    "SELECT id FROM logs WHERE path = $1 AND station IS NOT DISTINCT FROM $2 AND content_bytes IS "
    "NULL ORDER BY id LIMIT 1";

constexpr const char* kUpdateLogSql =
    "UPDATE logs SET frame_lines = $1, new_frames = $2, cut_frames = $3, content_bytes = $4, "
    "content_sha256 = $5, head_sha256 = $6 WHERE id = $7";

char UpperHex(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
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
  batchOpen_ = false;
  copying_ = false;
  rows_.clear();
}

void ServerImport::CommitDue() {
  if (error_ || !batchOpen_ ||
      std::chrono::steady_clock::now() - batchBegun_ < kFollowedBatchLength) {
    return;
  }
  try {
    CommitBatch();
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

ImportCounts ServerImport::TotalCounts() const {
  return {runsBefore_.FrameLines + counts_.FrameLines, runsBefore_.NewFrames + counts_.NewFrames,
          runsBefore_.CutFrames + counts_.CutFrames, runsBefore_.WithoutTime + counts_.WithoutTime};
}

void ServerImport::BeginBatch() {
  PgConnection& db = archive_.Connection();
  db.Execute("BEGIN");
  inBatch_ = true;
  db.Execute(CreateStagedFramesSql());
}

void ServerImport::SendRows() {
  PgConnection& db = archive_.Connection();
  // The COPY opens with the first rows: until then the connection may ask.
  if (!copying_) {
    db.StartCopy(kCopyStagedFramesBinarySql);
    copying_ = true;
    std::string header;
    AppendCopyBinaryHeader(header);
    db.PutCopyData(header);
  }
  db.PutCopyData(rows_);
  rows_.clear();
}

void ServerImport::Started(const BytePath&) {
  if (error_) return;
  try {
    // A run that went before (a followed log read again from its start)
    // was whole when it finished.
    if (inBatch_) CommitBatch();
    runsBefore_ = TotalCounts();
    counts_ = {};
    clock_ = {};
    frameTime_.reset();
    lineNumber_ = 0;
    lastFrameCut_ = false;
    logId_.reset();
    identity_ = {};
    candidates_.clear();
    candidatesLookedUp_ = false;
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
  AppendCopyBinaryRowStart(row, kStagedFrameColumns);
  AppendCopyBinaryInteger(row, lineNumber);
  char hex[kFrameHexDigits];
  for (std::size_t i = 0; i < kFrameHexDigits; ++i) {
    hex[i] = UpperHex(frame.FrameText[kFrameMarker.size() + i]);
  }
  AppendCopyBinaryText(row, std::string_view(hex, kFrameHexDigits));
  AppendCopyBinaryInteger(row, static_cast<std::int64_t>(frame.BusTime));
  const int slot = frame.MuxSlot();
  AppendCopyBinaryInteger(row, slot);
  if (frameTime_) {
    AppendCopyBinaryTimestamp(row, *frameTime_);
  } else {
    AppendCopyBinaryNull(row);
    ++counts_.WithoutTime;
  }
  for (int c = 0; c < kChannelCount; ++c) {
    if (CarriesChannel(slot, c)) {
      AppendCopyBinaryDouble(row, frame.Values[static_cast<std::size_t>(c)]);
    } else {
      AppendCopyBinaryNull(row);
    }
  }
  // Held until the log's candidates are known: a log's first bytes come
  // before its frames, so that is at most a head's frames.
  if (rows_.size() >= kCopyChunk && (candidatesLookedUp_ || logId_)) SendRows();
}

void ServerImport::LogBytes(std::string_view bytes) {
  // Only a text log's run is known by its bytes: the lines a followed log
  // grows by afterwards keep the identity its run had.
  if (!inRun_ || error_ || source_.SourceArchive) return;
  try {
    identity_.AddUntilHeadThen(bytes, [this] { LockAndLookUpCandidates(); });
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

void ServerImport::LockAndLookUpCandidates() {
  candidatesLookedUp_ = true;
  PgConnection& db = archive_.Connection();
  const PgParameter station = StationParameter(source_.Station);
  const std::string head = identity_.HeadSha256();
  // Importers of one log wait for each other, so that the second finds the
  // first's row (server/station_log_locks.h); short before head, before
  // any row is locked: no cycle can form.
  if (identity_.HeadComplete()) {
    db.Query(LockShortLogsSql("$1", LockMode::Shared), {station});
    db.Query(LockHeadSql("$1", "$2"), {station, head});
  } else {
    db.Query(LockShortLogsSql("$1", LockMode::Exclusive), {station});
  }
  const PgResult found =
      db.Query(kFindCandidatesSql, {station, head, std::to_string(kLogHeadBytes)});
  for (int r = 0; r < found.Rows(); ++r) {
    Candidate c;
    c.Id = found.Integer(r, 0);
    c.Stored.Bytes = static_cast<std::uint64_t>(found.Integer(r, 1));
    c.Stored.ContentSha256 = std::string(found.Text(r, 2));
    // Its hash at its own length is taken as the reading passes it.
    identity_.WatchPrefix(c.Stored.Bytes);
    candidates_.push_back(std::move(c));
  }
}

void ServerImport::SettleLogRow() {
  PgConnection& db = archive_.Connection();
  const PgParameter station = StationParameter(source_.Station);
  std::optional<std::int64_t> match;
  std::uint64_t matchBytes = 0;
  for (const Candidate& c : candidates_) {
    if (IsBeginningOf(c.Stored, identity_) && (!match || c.Stored.Bytes > matchBytes)) {
      match = c.Id;
      matchBytes = c.Stored.Bytes;
    }
  }
  if (!match && source_.LogPath != "-" && IsValidUtf8(source_.LogPath)) {
    const PgResult legacy = db.Query(kFindLegacyLogSql, {source_.LogPath, station});
    if (legacy.Rows() == 1) match = legacy.Integer(0, 0);
  }
  logRowMadeInBatch_ = !match;
  if (match) {
    // The log the archive holds: its lines read before add nothing.
    const PgResult before =
        db.Query("SELECT new_frames FROM logs WHERE id = $1", {std::to_string(*match)});
    newFramesBefore_ = before.Integer(0, 0);
    logId_ = match;
    return;
  }
  newFramesBefore_ = 0;
  const PgResult made = db.Query(
      "INSERT INTO logs (path, path_bytes, station, imported_utc, frame_lines, new_frames, "
      "cut_frames) VALUES ($1, $2, $3, $4, 0, 0, 0) RETURNING id",
      {ServerText(source_.LogPath), ServerBytes(source_.LogPath), station,
       FormatUtc(std::time(nullptr))});
  logId_ = made.Integer(0, 0);
}

void ServerImport::FrameDecoded(std::uint64_t, const FrameRecord& frame) {
  ++lineNumber_;
  ++counts_.FrameLines;
  lastFrameCut_ = !CheckFrameText(frame.FrameText).Whole();
  if (lastFrameCut_) ++counts_.CutFrames;
  if (error_ || source_.SourceArchive) return;
  try {
    // After a run, a followed log's new frames: they go in in batches.
    const bool followed = !inRun_;
    if (followed && inBatch_ && !batchOpen_) CommitBatch();
    if (followed && !inBatch_) {
      BeginBatch();
      batchOpen_ = true;
      batchBegun_ = std::chrono::steady_clock::now();
    }
    if (!lastFrameCut_) StageFrame(frame, lineNumber_);
    if (followed) CommitDue();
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
  const std::string logId = std::to_string(*logId_);
  if (logRowMadeInBatch_) {
    db.Query(kInsertReceptionsOfNewLogSql, {logId});
  } else {
    db.Query(kInsertReceptionsSql, {logId});
    if (db.Query(kAnyReceptionEarlierSql, {logId}).Text(0, 0) == "t") {
      db.Query(kMendReceptionTimesSql, {logId});
    }
  }
  const LogIdentity identity = identity_.Identity();
  db.Query(kUpdateLogSql,
           {std::to_string(counts_.FrameLines),
            std::to_string(newFramesBefore_ + static_cast<std::int64_t>(counts_.NewFrames)),
            std::to_string(counts_.CutFrames), std::to_string(identity.Bytes),
            identity.ContentSha256, identity.HeadSha256, std::to_string(*logId_)});
}

void ServerImport::CommitBatch() {
  PgConnection& db = archive_.Connection();
  if (!rows_.empty()) SendRows();
  if (copying_) {
    std::string trailer;
    AppendCopyBinaryTrailer(trailer);
    db.PutCopyData(trailer);
    db.EndCopy();
    copying_ = false;
  }
  const std::optional<std::int64_t> knownLog = logId_;
  logRowMadeInBatch_ = false;
  try {
    // A log shorter than its head: its lock now, before the frames' rows.
    if (!logId_ && !candidatesLookedUp_) LockAndLookUpCandidates();
    const MergedFrames merged = MergeStagedFrames(db);
    counts_.NewFrames += static_cast<std::uint64_t>(merged.Added);
    if (!logId_) SettleLogRow();
    WriteLogRow();
    TellCommit(db, std::to_string(*logId_), &merged);
    db.Execute("COMMIT");
  } catch (...) {
    logId_ = knownLog;
    throw;
  }
  inBatch_ = false;
  batchOpen_ = false;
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
      } else if ((readWhole || batchOpen_) && inBatch_) {
        // A followed log's frames heard since go in either way.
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
