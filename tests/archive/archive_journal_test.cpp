// Which journal an archive is written with: a new archive's first import
// keeps no second copy of its pages (no WAL), later imports run in WAL so
// that readers go on, and an import cut short is rolled back by the next.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "archive/archive_import.h"
#include "archive/mission_archive.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

std::string JournalMode(MissionArchive& archive) {
  SqliteStatement mode(archive.Database(), "PRAGMA journal_mode");
  return mode.Step() ? std::string(mode.Text(0)) : "";
}

// A log of `count` distinct frames, one a second from 10:00:00.
std::string Log(int count, int first = 0) {
  const std::string example = testing::kExampleFrame;
  std::string log;
  for (int i = first; i < first + count; ++i) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(i));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-12-01T%02d:%02d:%02dZ ", 10 + i / 3600, i / 60 % 60,
                  i % 60);
    // The example frame with its last eight digits made the frame's own.
    log += stamp + example.substr(0, example.size() - 8) + digits + "\n";
  }
  return log;
}

// Heard after the import (observers hear in turn): what lies beside the
// archive while the run's transaction is open, with all its frames written.
class DiskProbe final : public DecodeObserver {
 public:
  explicit DiskProbe(std::string archive) : archive_(std::move(archive)) {}
  void Started(const BytePath&) override {
    fileAtStart = SizeOf(archive_);
    if (atStart) atStart();
  }
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {}
  void Finished() override {
    walAtEnd = SizeOf(archive_ + "-wal");
    journalAtEnd = SizeOf(archive_ + "-journal");
    if (atEnd) atEnd();
  }

  std::uintmax_t fileAtStart = 0;
  std::uintmax_t walAtEnd = 0;
  std::uintmax_t journalAtEnd = 0;
  std::function<void()> atStart;
  std::function<void()> atEnd;

 private:
  std::string archive_;
};

// Imports `log` as the batch decoder does, `probe` listening after the import.
void Import(MissionArchive& archive, const std::string& log, DiskProbe& probe) {
  std::istringstream in(log);
  LogInput input;
  input.Adopt(in, BytePath("pass.txt"));
  ImportSource source;
  source.LogPath = "pass.txt";
  ArchiveImport import(archive, source);
  DecodeObserver* observers[] = {&import, &probe};
  const DecodeResult result = DecodeLog(input, observers);
  import.RunEnded(result.Ok());
  ASSERT_FALSE(import.Error()) << import.Error()->Text();
}

TEST(ArchiveJournal, ANewArchiveTakesItsFirstLogWithoutASecondCopyThenTurnsWal) {
  TempDir dir;
  const std::string path = dir.File("m.sqlite");
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::Writable));
  // A log reported as imported survives a power loss: every commit syncs
  // (synchronous=FULL, 2), not only checkpoints (NORMAL, 1).
  EXPECT_EQ(archive.Database().QueryInteger("PRAGMA synchronous"), 2);
  EXPECT_EQ(JournalMode(archive), "delete");
  // A run whose logs all failed leaves it new, for the next run's first log.
  EXPECT_FALSE(archive.Checkpoint());
  EXPECT_EQ(JournalMode(archive), "delete");

  DiskProbe first(path);
  Import(archive, Log(3000), first);
  // While the log's transaction was open its pages went into the file, and
  // the journal kept only what the pages of the empty archive held before.
  EXPECT_EQ(first.walAtEnd, 0u);
  EXPECT_GT(first.journalAtEnd, 0u);
  EXPECT_LE(first.journalAtEnd, first.fileAtStart + first.fileAtStart / 64 + 65536);
  // Committed: the file alone holds the log, and nothing lies beside it.
  EXPECT_EQ(SizeOf(path + "-wal"), 0u);
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  EXPECT_GT(SizeOf(path), 3000u * 100);
  EXPECT_EQ(archive.FrameCount(), 3000u);

  // The run's end switches it to WAL, so readers go on during later imports.
  EXPECT_FALSE(archive.Checkpoint());
  EXPECT_EQ(JournalMode(archive), "wal");
  EXPECT_EQ(SizeOf(path + "-wal"), 0u);

  DiskProbe second(path);
  Import(archive, Log(3000, 3000), second);
  EXPECT_EQ(second.journalAtEnd, 0u);
  EXPECT_GT(SizeOf(path + "-wal"), 3000u * 100);
  EXPECT_FALSE(archive.Checkpoint());
  EXPECT_EQ(SizeOf(path + "-wal"), 0u);
  EXPECT_EQ(archive.FrameCount(), 6000u);
}

// Opened for an import: an archive without frames (and not already WAL) is
// written with a rollback journal, one that holds frames in WAL at once.
TEST(ArchiveJournal, TheJournalOfAnImportFollowsWhatTheArchiveHolds) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* mode;
  };
  auto archiveOf = [](int frames, bool toWal) {
    return [frames, toWal](const std::string& path) {
      MissionArchive made;
      ASSERT_FALSE(made.Open(BytePath(path), MissionArchive::Access::Writable));
      if (frames > 0) {
        DiskProbe probe(path);
        Import(made, Log(frames), probe);
      }
      if (toWal) made.Database().Execute("PRAGMA journal_mode=WAL");
    };
  };
  const Case cases[] = {
      {"no file", [](const std::string&) {}, "delete"},
      {"an empty file", [](const std::string& path) { WriteFile(path, ""); }, "delete"},
      {"an archive without frames", archiveOf(0, false), "delete"},
      {"an archive without frames, in WAL", archiveOf(0, true), "wal"},
      // Its first run could not switch it (another program held it): the
      // next import does, before it writes.
      {"an archive of frames left without WAL", archiveOf(20, false), "wal"},
      {"an archive of frames", archiveOf(20, true), "wal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("m.sqlite");
    c.make(path);
    MissionArchive archive;
    ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::Writable));
    EXPECT_EQ(JournalMode(archive), c.mode);
  }
}

// A first import killed before its commit leaves its journal: a reader (the
// window) cannot roll it back and says so; the next import does, and the
// archive is again as it was before, ready for the log.
TEST(ArchiveJournal, AFirstImportKilledBeforeItsCommitIsRolledBackByTheNext) {
  TempDir dir;
  const std::string path = dir.File("m.sqlite");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    MissionArchive archive;
    if (archive.Open(BytePath(path), MissionArchive::Access::Writable)) _exit(2);
    DiskProbe probe(path);
    // A log larger than the page cache: pages go into the file before the
    // commit, their old content into the journal.
    probe.atStart = [&archive] { archive.Database().Execute("PRAGMA cache_size = 20"); };
    // Killed with every frame written, before the commit.
    probe.atEnd = [] { _exit(0); };
    Import(archive, Log(3000), probe);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_GT(SizeOf(path + "-journal"), 0u);

  MissionArchive reader;
  const FileResult refused = reader.Open(BytePath(path), MissionArchive::Access::ReadOnly);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Text(), path +
                                 ": an import into it was cut short and is not rolled back yet; "
                                 "the next import into it rolls it back");

  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::Writable));
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  EXPECT_EQ(archive.FrameCount(), 0u);
  EXPECT_EQ(archive.LogCount(), 0u);
  EXPECT_EQ(JournalMode(archive), "delete");
  DiskProbe probe(path);
  Import(archive, Log(3000), probe);
  EXPECT_EQ(archive.FrameCount(), 3000u);
  SqliteStatement check(archive.Database(), "PRAGMA integrity_check");
  ASSERT_TRUE(check.Step());
  EXPECT_EQ(check.Text(0), "ok");
}

}  // namespace
}  // namespace kestrovan
