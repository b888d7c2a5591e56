#include "archive/mission_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "archive/archive_file_schema.h"
#include "archive/channel_columns.h"

namespace kestrovan {

namespace {

constexpr char kSqliteHeader[16] = "SQLite format 3";  // and its terminating NUL
// A wait is told to the user after this long.
constexpr std::chrono::seconds kTellWaitAfter{3};
// The last checkpoint waits this long for readers and writers to let go.
constexpr std::chrono::seconds kCheckpointWait{2};
// Short enough that Ctrl+C ends a wait at once.
constexpr std::chrono::milliseconds kBusySleep{20};

std::string FolderOf(const BytePath& path) {
  const std::string& bytes = path.Bytes();
  const std::size_t slash = bytes.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : bytes.substr(0, slash);
}

// Why SQLite cannot open or write the archive, in the system's words: its
// folder is missing, the file cannot be written, or the folder cannot, where
// SQLite keeps FILE-wal and FILE-shm beside it.
std::optional<std::string> WhyNotWritable(const BytePath& path, bool exists) {
  const std::string folder = FolderOf(path);
  if (::access(folder.c_str(), F_OK) != 0) {
    return "no such folder " + folder + " (" + std::strerror(errno) + ")";
  }
  if (exists && ::access(path.CStr(), W_OK) != 0) return std::strerror(errno);
  if (::access(folder.c_str(), W_OK) != 0) {
    return "the folder " + folder + " cannot be written (" + std::strerror(errno) + ")";
  }
  return std::nullopt;
}

bool HoldsSideFile(const BytePath& path, const char* suffix) {
  struct stat status {};
  return stat((path.Bytes() + suffix).c_str(), &status) == 0 && status.st_size > 0;
}

// FILE-wal with frames in it: committed frames the file alone does not hold.
bool HoldsWal(const BytePath& path) {
  return HoldsSideFile(path, "-wal");
}

// FILE-journal with content: a write to FILE may be under way or cut short,
// and the file alone may hold half of it.
bool HoldsJournal(const BytePath& path) {
  return HoldsSideFile(path, "-journal");
}

// The archive as an SQLite URI that reads the file as it stands and makes
// nothing beside it: every byte but the unreserved ones percent-encoded.
std::string ImmutableUri(const BytePath& path) {
  std::string uri = "file:";
  for (const char c : path.Bytes()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

bool HasSqliteHeader(const BytePath& path) {
  // Only a regular file is looked into: opening a pipe would wait for a writer.
  struct stat status {};
  if (stat(path.CStr(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::ifstream file(path.Bytes(), std::ios::binary);
  char header[sizeof kSqliteHeader] = {};
  file.read(header, sizeof header);
  return file.gcount() == sizeof header && std::memcmp(header, kSqliteHeader, sizeof header) == 0;
}

std::string RangeCondition(const TimeRange& range, const std::string& column) {
  std::string condition = "1";
  if (range.Since) condition += " AND " + column + " >= '" + FormatUtc(*range.Since) + "'";
  if (range.Until) condition += " AND " + column + " <= '" + FormatUtc(*range.Until) + "'";
  return condition;
}

FileResult MissionArchive::Open(const BytePath& path, Access access) {
  path_ = path;
  db_.reset();
  seenVersion_.reset();
  struct stat status {};
  const bool exists = stat(path.CStr(), &status) == 0;
  if (!exists && (errno != ENOENT || access == Access::ReadOnly)) {
    return FileError{path, std::strerror(errno)};
  }
  if (exists && !S_ISREG(status.st_mode)) return FileError{path, "not a regular file"};
  // An empty file (made by mktemp, say) becomes a new archive; any other
  // file must be an SQLite database before SQLite is let near it.
  const bool fresh = !exists || status.st_size == 0;
  if (!fresh && !HasSqliteHeader(path)) {
    return FileError{path, "not an archive (not an SQLite database)"};
  }
  if (fresh && access == Access::ReadOnly) return FileError{path, "an empty file, not an archive"};
  try {
    try {
      Connect(path.Bytes(), SqliteName::Path, access, fresh);
    } catch (const SqliteError& e) {
      if (!e.CannotOpenOrWrite()) throw;
      const std::optional<std::string> why = WhyNotWritable(path, exists);
      if (!why) throw;
      // A reader of a WAL archive makes FILE-shm beside it; where it cannot
      // (read-only media, a folder the user cannot write), the file is read
      // as it stands, which is the whole archive unless a FILE-wal holds more
      // or a FILE-journal holds what a write changed.
      if (access == Access::ReadOnly && !HoldsWal(path) && !HoldsJournal(path)) {
        Connect(ImmutableUri(path), SqliteName::Uri, access, fresh);
      } else {
        throw SqliteError(e.Code(), e.GeneralText() + ": " + *why);
      }
    }
  } catch (const SqliteError& e) {
    db_.reset();
    // A new archive's first import keeps a journal of what it changed
    // until it commits; killed before, it leaves that to be rolled back.
    if (e.HotJournal()) {
      return FileError{path,
                       "an import into it was cut short and is not rolled back yet; the next "
                       "import into it rolls it back"};
    }
    // A window opening a new archive while its first import writes it.
    if (e.Busy()) {
      return FileError{path, std::string(e.what()) +
                                 " (another program is writing it; try again once it is done)"};
    }
    return FileError{path, e.what()};
  } catch (const ArchiveRefused& e) {
    db_.reset();
    return FileError{path, e.what()};
  }
  return std::nullopt;
}

void MissionArchive::Connect(const std::string& name, SqliteName kind, Access access, bool fresh) {
  db_.reset();
  db_ = std::make_unique<SqliteDatabase>(
      name, access == Access::ReadOnly ? SqliteAccess::ReadOnly : SqliteAccess::Create, kind);
  db_->WaitWhileBusy([this](int count) { return KeepWaiting(count); });
  // SQLite opens a file it may not write read-only without a word; the
  // first write would fail in the middle of an import.
  if (access == Access::Writable) db_->RequireWritable();
  Prepare(access, fresh);
  seenVersion_ = DataVersion();
}

void MissionArchive::Prepare(Access access, bool fresh) {
  // What the file is must be known before anything is written to it:
  // even switching the journal mode changes the file.
  const ArchiveKind kind = RecogniseArchive(*db_);
  if (!kind.Ours && !(fresh || kind.Empty)) {
    throw ArchiveRefused(
        "an SQLite database, but not an archive of this program; it was left as it is");
  }
  if (kind.Ours && kind.Version > kArchiveSchemaVersion) {
    throw ArchiveRefused("an archive of a newer version of this program (schema " +
                         std::to_string(kind.Version) + "; this one knows up to " +
                         std::to_string(kArchiveSchemaVersion) + "); it was left as it is");
  }
  if (access == Access::ReadOnly) {
    if (!kind.Ours) throw ArchiveRefused("an empty database, not an archive");
    // Every version holds what reading needs (version 2 only added to
    // `logs`, version 3 only indexed `frames` anew), so an older archive is
    // read as it is, never upgraded here.
    if (kind.Version < 1) {
      throw ArchiveRefused("an archive of an older version: import into it once to upgrade it");
    }
    return;
  }
  // FULL syncs the journal or the WAL at every commit, so that a log
  // reported as imported survives a power loss (one sync a log, or a second
  // while following).
  db_->Execute("PRAGMA synchronous=FULL");
  // WAL lets readers go on while one program writes, but a log's pages wait
  // in FILE-wal until its transaction commits, and only then are copied into
  // FILE: the first import into a new archive would need twice its size of
  // free disk. A rollback journal keeps only what a page held before, and a
  // new archive's pages held nothing, so the new archive keeps SQLite's
  // default journal until its import is in (SwitchNewArchiveToWal).
  const bool holdsTables = kind.Ours && kind.Version >= 1;
  walPending_ = !walFromTheStart_ && !(holdsTables && HoldsFrames()) && !InWalMode();
  if (!walPending_) SwitchToWal();
  if (!kind.Ours || kind.Version < kArchiveSchemaVersion) UpgradeArchive(*db_);
}

bool MissionArchive::HoldsFrames() {
  return db_->QueryInteger("SELECT EXISTS (SELECT 1 FROM frames)") != 0;
}

bool MissionArchive::InWalMode() {
  SqliteStatement mode(*db_, "PRAGMA journal_mode");
  return mode.Step() && mode.Text(0) == "wal";
}

bool MissionArchive::KeepWaiting(int count) {
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    waitBegun_ = now;
    waitTold_ = false;
  }
  if (wait_.StopRequested && wait_.StopRequested()) return false;
  const auto waited = now - waitBegun_;
  if (waitLimit_ ? waited >= *waitLimit_ : !wait_.StopRequested && waited >= busyLimit_) {
    return false;
  }
  if (!waitTold_ && !waitLimit_ && waited >= kTellWaitAfter) {
    waitTold_ = true;
    if (wait_.Waiting) wait_.Waiting();
  }
  std::this_thread::sleep_for(kBusySleep);
  return true;
}

// Switching a new archive to WAL needs the file to itself. SQLite answers
// "database is locked" at once, without asking the busy handler, while
// another program that opened the same new file a moment ago still reads it:
// two imports that both make the archive meet here. Try again as the busy
// handler would wait.
void MissionArchive::SwitchToWal() {
  for (int count = 0;; ++count) {
    try {
      db_->Execute("PRAGMA journal_mode=WAL");
      return;
    } catch (const SqliteError& error) {
      if (!error.Busy() || !KeepWaiting(count)) throw;
    }
  }
}

bool MissionArchive::SwitchNewArchiveToWal(std::chrono::milliseconds wait) {
  if (!walPending_) return true;
  const std::optional<std::chrono::milliseconds> outerLimit = waitLimit_;
  waitLimit_ = wait;
  try {
    // A run whose logs all failed leaves the archive new: the next run's
    // first import still needs no second copy.
    if (HoldsFrames()) {
      SwitchToWal();
      walPending_ = false;
    }
  } catch (const SqliteError&) {
    // The frames are in and the file alone holds them; the next writer that
    // finds them in a file without WAL switches it (Prepare).
  }
  waitLimit_ = outerLimit;
  return !walPending_;
}

std::optional<std::string> MissionArchive::Checkpoint() {
  SwitchNewArchiveToWal(kCheckpointWait);
  waitLimit_ = kCheckpointWait;
  std::optional<std::string> why;
  try {
    db_->CheckpointAndTruncate();
  } catch (const SqliteError& error) {
    why = error.Busy() ? "another program has it open" : error.what();
  }
  waitLimit_.reset();
  return why;
}

std::uint64_t MissionArchive::FrameCount(const TimeRange& range) {
  return static_cast<std::uint64_t>(
      db_->QueryInteger("SELECT count(*) FROM frames WHERE " + RangeCondition(range)));
}

std::vector<ArchivedFrame> MissionArchive::Frames(std::uint64_t first, std::uint64_t count) {
  SqliteStatement select(*db_, std::string("SELECT id, frame_hex, received_utc FROM frames") +
                                   kArchiveOrder + " LIMIT ? OFFSET ?");
  select.Bind(1, static_cast<std::int64_t>(count));
  select.Bind(2, static_cast<std::int64_t>(first));
  std::vector<ArchivedFrame> frames;
  while (select.Step()) {
    ArchivedFrame& frame = frames.emplace_back();
    frame.Id = select.Integer(0);
    frame.FrameHex = select.Text(1);
    if (!select.IsNull(2)) frame.ReceivedUtc = std::string(select.Text(2));
  }
  return frames;
}

std::vector<std::optional<double>> MissionArchive::ChannelColumn(int channel, std::uint64_t first,
                                                                 std::uint64_t count) {
  return NumberColumn(ChannelColumnNames().at(static_cast<std::size_t>(channel)), first, count);
}

std::vector<std::optional<double>> MissionArchive::BusTimeColumn(std::uint64_t first,
                                                                 std::uint64_t count) {
  return NumberColumn("bus_time", first, count);
}

std::vector<std::optional<double>> MissionArchive::NumberColumn(const std::string& column,
                                                                std::uint64_t first,
                                                                std::uint64_t count) {
  SqliteStatement select(*db_,
                         "SELECT " + column + " FROM frames" + kArchiveOrder + " LIMIT ? OFFSET ?");
  select.Bind(1, static_cast<std::int64_t>(count));
  select.Bind(2, static_cast<std::int64_t>(first));
  std::vector<std::optional<double>> values;
  values.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 20)));
  while (select.Step()) {
    values.push_back(select.IsNull(0) ? std::nullopt : std::optional<double>(select.Real(0)));
  }
  return values;
}

std::optional<ArchivedFrame> MissionArchive::FrameWithId(std::int64_t id) {
  SqliteStatement select(*db_, "SELECT id, frame_hex, received_utc FROM frames WHERE id = ?");
  select.Bind(1, id);
  if (!select.Step()) return std::nullopt;
  ArchivedFrame frame;
  frame.Id = select.Integer(0);
  frame.FrameHex = select.Text(1);
  if (!select.IsNull(2)) frame.ReceivedUtc = std::string(select.Text(2));
  return frame;
}

std::uint64_t MissionArchive::LogCount() {
  return static_cast<std::uint64_t>(db_->QueryInteger("SELECT count(*) FROM logs"));
}

std::int64_t MissionArchive::DataVersion() {
  return db_->QueryInteger("PRAGMA data_version");
}

bool MissionArchive::Changed() {
  const std::int64_t version = DataVersion();
  const bool changed = seenVersion_ != version;
  seenVersion_ = version;
  return changed;
}

std::vector<ArchivedReception> MissionArchive::ReceptionsOf(std::int64_t frameId) {
  SqliteStatement select(*db_,
                         "SELECT logs.path, logs.station, receptions.line_number, "
                         "receptions.received_utc FROM receptions JOIN logs ON logs.id = "
                         "receptions.log_id WHERE receptions.frame_id = ? ORDER BY "
                         "receptions.received_utc IS NULL, receptions.received_utc, logs.id");
  select.Bind(1, frameId);
  std::vector<ArchivedReception> receptions;
  while (select.Step()) {
    ArchivedReception& r = receptions.emplace_back();
    r.LogPath = select.Text(0);
    if (!select.IsNull(1)) r.Station = std::string(select.Text(1));
    r.LineNumber = select.Integer(2);
    if (!select.IsNull(3)) r.ReceivedUtc = std::string(select.Text(3));
  }
  return receptions;
}

}  // namespace kestrovan
