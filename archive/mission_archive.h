#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_types.h"
#include "archive/sqlite_database.h"
#include "decoder/file_path.h"
#include "decoder/receive_time.h"

namespace kestrovan {

struct ArchiveKind;

// True when the file begins with the SQLite header: a log given by a name
// that holds an archive is read as one, whatever the name.
bool HasSqliteHeader(const BytePath& path);

// How a program that writes an archive waits for another that writes it:
// as long as it takes (one log's import can hold the archive a minute), until
// the user stops it.
struct WriterWait {
  // Asked while waiting: true ends the wait, and SQLite answers "database is locked".
  std::function<bool()> StopRequested;
  // Called once a wait has lasted a few seconds, to tell the user.
  std::function<void()> Waiting;
};

// An archive file, open. Writable archives are created when missing and
// upgraded when older; every connection waits for a busy archive rather than
// failing (60 s, or as WaitForWriters or WaitAtMost say), so two programs can
// import into one archive at once.
class MissionArchive {
 public:
  enum class Access { ReadOnly, Writable };

  MissionArchive() = default;
  // SQLite's busy handler holds the object's address.
  MissionArchive(const MissionArchive&) = delete;
  MissionArchive& operator=(const MissionArchive&) = delete;

  // Before Open: wait for other writers as `wait` says, with no time limit.
  void WaitForWriters(WriterWait wait) { wait_ = std::move(wait); }
  // Before Open: write a new archive in WAL from its first import on, as one
  // that holds frames is, for a program that follows a growing log while
  // readers watch (it costs the first import a second copy of its pages).
  void WalFromTheStart() { walFromTheStart_ = true; }
  // Before Open: give up on a busy archive after `limit` rather than 60 s
  // (a window, whose next look tries again, must not hang meanwhile).
  void WaitAtMost(std::chrono::milliseconds limit) { busyLimit_ = limit; }

  // Opens the archive, or says why `path` is not one ("PATH: reason"). A file
  // that is not an archive of this program is left untouched.
  FileResult Open(const BytePath& path, Access access);

  const BytePath& Path() const { return path_; }
  SqliteDatabase& Database() { return *db_; }

  // Moves everything committed from the WAL into the archive's file, so that
  // the file alone is the whole archive. Waits a few seconds at most for
  // readers and writers; says why it could not when it could not. A new
  // archive still in its rollback journal is switched to WAL first (as
  // SwitchNewArchiveToWal(a few seconds)).
  std::optional<std::string> Checkpoint();

  // A new archive (no frames yet, not in WAL) is written with a rollback
  // journal, which needs next to no disk beside it, so that its first import
  // needs about its size of free disk, not twice; readers wait while that
  // import writes (unless WalFromTheStart). Called outside a transaction
  // once frames are in, this switches the archive to WAL, so that readers go
  // on during later imports, waiting up to `wait` for other programs to let
  // go of the file. False when it could not, or the archive holds no frames
  // yet: the archive stays whole in its file, and the next program that
  // imports into it switches it.
  bool SwitchNewArchiveToWal(std::chrono::milliseconds wait);

  // Reading, in archive order, a page at a time so that a million frames
  // need not be held at once.
  std::uint64_t FrameCount(const TimeRange& range = {});
  std::vector<ArchivedFrame> Frames(std::uint64_t first, std::uint64_t count);
  // One channel's values of frames first..first+count-1; empty where the
  // frame's mux slot does not carry the channel.
  std::vector<std::optional<double>> ChannelColumn(int channel, std::uint64_t first,
                                                   std::uint64_t count);
  // BusTime of frames first..first+count-1 in seconds; empty where a frame
  // has none.
  std::vector<std::optional<double>> BusTimeColumn(std::uint64_t first, std::uint64_t count);
  // One frame by its id (a row of ArchiveOrder), or nothing when it is gone.
  std::optional<ArchivedFrame> FrameWithId(std::int64_t id);
  // Which logs (stations) received a frame, earliest first.
  std::vector<ArchivedReception> ReceptionsOf(std::int64_t frameId);
  std::uint64_t LogCount();

  // Following an archive another program writes: PRAGMA data_version, which
  // changes when another connection commits and costs no file read. Changed()
  // says whether another connection committed since Open or the last call.
  std::int64_t DataVersion();
  bool Changed();

 private:
  // Opens the SQLite connection (`name` a path or a URI) and checks the archive.
  void Connect(const std::string& name, SqliteName kind, Access access, bool fresh);
  void Prepare(Access access, bool fresh);
  // SQLite's busy handler: true to try again after a short sleep.
  bool KeepWaiting(int count);
  // Switching a new archive to WAL, which SQLite answers without waiting.
  void SwitchToWal();
  bool HoldsFrames();
  bool InWalMode();

  std::vector<std::optional<double>> NumberColumn(const std::string& column, std::uint64_t first,
                                                  std::uint64_t count);

  BytePath path_;
  std::unique_ptr<SqliteDatabase> db_;
  std::optional<std::int64_t> seenVersion_;
  WriterWait wait_;
  // Another program writing the archive holds it for the length of one log's
  // import; without a WriterWait, wait this long rather than fail.
  std::chrono::milliseconds busyLimit_{60000};
  std::chrono::steady_clock::time_point waitBegun_;
  std::optional<std::chrono::milliseconds> waitLimit_;  // the checkpoint's, else none
  bool waitTold_ = false;
  // Written with a rollback journal until SwitchNewArchiveToWal succeeds.
  bool walPending_ = false;
  bool walFromTheStart_ = false;
};

// The SQL condition of `range` on a receive-time column ("1" for everything).
std::string RangeCondition(const TimeRange& range, const std::string& column = "received_utc");

}  // namespace kestrovan
