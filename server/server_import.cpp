#include "server/server_import.h"

#include <algorithm>
#include <ctime>

#include "archive/channel_columns.h"
#include "archive/utf8_text.h"
#include "decoder/frame.h"
#include "server/commit_notice.h"
#include "server/copy_binary.h"
#include "server/server_text.h"
#include "server/staged_frames.h"
#include "server/station_log_locks.h"

namespace kestrovan {

namespace {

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

PgParameter StationParameter(const std::optional<std::string>& station) {
  return station ? PgParameter(*station) : std::nullopt;
}

}  // namespace

ServerImport::ServerImport(ServerArchive& archive, ImportSource source, ErrorListener failed)
    : ImportWriter(archive.Path(), std::move(source), std::move(failed)), archive_(archive) {}

ServerImport::~ServerImport() {
  Rollback();
}

void ServerImport::Rollback() {
  if (!inBatch_) return;
  archive_.Connection().RollbackQuietly();
  inBatch_ = false;
  copying_ = false;
  rows_.clear();
}

void ServerImport::BeginTransaction() {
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

void ServerImport::BeginRun() {
  logId_.reset();
  BeginTransaction();
}

void ServerImport::AddFrame(const FrameRecord& frame) {
  std::string& row = rows_;
  AppendCopyBinaryRowStart(row, kStagedFrameColumns);
  AppendCopyBinaryInteger(row, log_.LineNumber());
  ArchivedHex(frame, hex_);
  AppendCopyBinaryText(row, hex_);
  AppendCopyBinaryInteger(row, static_cast<std::int64_t>(frame.BusTime));
  const int slot = frame.MuxSlot();
  AppendCopyBinaryInteger(row, slot);
  if (log_.FrameTime()) {
    AppendCopyBinaryTimestamp(row, *log_.FrameTime());
  } else {
    AppendCopyBinaryNull(row);
    ++log_.Counts().WithoutTime;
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
  if (rows_.size() >= kCopyChunk && (log_.CandidatesLookedUp() || logId_)) SendRows();
}

void ServerImport::LookUpCandidates() {
  log_.LookingUpCandidates();
  PgConnection& db = archive_.Connection();
  const PgParameter station = StationParameter(source_.Station);
  const std::string head = log_.Identity().HeadSha256();
  // Importers of one log wait for each other, so that the second finds the
  // first's row (server/station_log_locks.h); short before head, before
  // any row is locked: no cycle can form.
  if (log_.Identity().HeadComplete()) {
    db.Query(LockShortLogsSql("$1", LockMode::Shared), {station});
    db.Query(LockHeadSql("$1", "$2"), {station, head});
  } else {
    db.Query(LockShortLogsSql("$1", LockMode::Exclusive), {station});
  }
  const PgResult found =
      db.Query(kFindCandidatesSql, {station, head, std::to_string(kLogHeadBytes)});
  for (int r = 0; r < found.Rows(); ++r) {
    LogIdentity stored;
    stored.Bytes = static_cast<std::uint64_t>(found.Integer(r, 1));
    stored.ContentSha256 = std::string(found.Text(r, 2));
    log_.AddCandidate(found.Integer(r, 0), std::move(stored));
  }
}

void ServerImport::SettleLogRow() {
  PgConnection& db = archive_.Connection();
  const PgParameter station = StationParameter(source_.Station);
  std::optional<std::int64_t> match = log_.Match();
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
  const LogIdentity identity = log_.Identity().Identity();
  const ImportCounts& counts = log_.Counts();
  db.Query(kUpdateLogSql,
           {std::to_string(counts.FrameLines),
            std::to_string(newFramesBefore_ + static_cast<std::int64_t>(counts.NewFrames)),
            std::to_string(counts.CutFrames), std::to_string(identity.Bytes),
            identity.ContentSha256, identity.HeadSha256, std::to_string(*logId_)});
}

void ServerImport::Commit() {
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
    if (!logId_ && !log_.CandidatesLookedUp()) LookUpCandidates();
    const MergedFrames merged = MergeStagedFrames(db);
    log_.Counts().NewFrames += static_cast<std::uint64_t>(merged.Added);
    if (!logId_) SettleLogRow();
    WriteLogRow();
    TellCommit(db, std::to_string(*logId_), &merged);
    db.Execute("COMMIT");
  } catch (...) {
    logId_ = knownLog;
    throw;
  }
  inBatch_ = false;
}

}  // namespace kestrovan
