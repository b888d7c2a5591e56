// The archive's behaviours as a user meets them, each run on an archive
// file and on a server: the real program, real files, a real server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive/sqlite_database.h"
#include "cli/decode_program.h"
#include "server/server_test_logs.h"
#include "stores/archive_store.h"
#include "support/archive_rows.h"
#include "support/background_program.h"

namespace kestrovan {
namespace {

using testing::ArchiveStoreTest;
using testing::Decode;
using testing::ProgramResult;
using testing::SeededFrames;
using testing::StampedLog;
using testing::Store;
using testing::WriteFile;

class ArchiveStores : public ArchiveStoreTest {
 protected:
  // The decoder in the background, its output streams in files of the test's folder.
  testing::BackgroundProgram Start(const std::vector<std::string>& args) {
    testing::Launch launch;
    launch.args = args;
    return testing::BackgroundProgram(KESTROVAN_DECODE_PROGRAM, dir, launch);
  }
  // Imports `log` into the archive as received by `station`.
  void Import(const std::string& log, const std::string& station) {
    const ProgramResult r =
        Decode({"--archive", Archive(), "--station", station, "--no-report", File(log)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
};

TEST_P(ArchiveStores, ImportingALogAgainAddsNothing) {
  WriteFile(File("a.txt"), StampedLog(SeededFrames(4, 20), 36000));
  const std::vector<std::string> args = {"--archive", Archive(), "--no-report", File("a.txt")};
  ASSERT_EQ(Decode(args).exitCode, 0);
  const std::string contents = "SELECT f.frame_hex, " + TimeText("f.received_utc") +
                               ", l.path, l.station, r.line_number, " + TimeText("r.received_utc") +
                               " FROM frames f JOIN receptions r ON r.frame_id = f.id JOIN logs l "
                               "ON l.id = r.log_id ORDER BY f.frame_hex, l.path, r.line_number";
  const testing::Rows before = Query(contents);
  const testing::Rows logsBefore = Query("SELECT * FROM logs");
  ASSERT_EQ(before.size(), 20u);
  const ProgramResult again = Decode(args);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(": 20 frames, 0 new in "), std::string::npos) << again.out;
  EXPECT_EQ(Query(contents), before);
  EXPECT_EQ(Query("SELECT * FROM logs"), logsBefore);
}

TEST_P(ArchiveStores, AFollowedLogsFramesEnterTheArchiveAsTheyArrive) {
  const std::vector<std::string> frames = SeededFrames(14, 3);
  WriteFile(File("live.txt"), StampedLog({frames[0]}, 36000));
  testing::BackgroundProgram follower =
      Start({"--archive", Archive(), "--follow", "--no-report", File("live.txt")});
  EXPECT_TRUE(HoldsFrames(1)) << follower.Err();
  {
    std::ofstream out(File("live.txt"), std::ios::app | std::ios::binary);
    out << "10:00:10 " << frames[1] << "\n10:00:20 " << frames[2] << "\n";
  }
  EXPECT_TRUE(HoldsFrames(3)) << follower.Err();
  EXPECT_EQ(follower.Stop(SIGTERM), 0) << follower.Err();
  EXPECT_EQ(Query("SELECT frame_lines, new_frames FROM logs"), (testing::Rows{{"3", "3"}}));
  EXPECT_EQ(Query("SELECT " + TimeText("max(received_utc)") + " FROM frames"),
            (testing::Rows{{"2026-12-01T10:00:20Z"}}));
}

TEST_P(ArchiveStores, AFollowedLogReplacedIsImportedAgainAndLeavesTheArchiveFree) {
  const std::vector<std::string> frames = SeededFrames(15, 3);
  WriteFile(File("live.txt"), StampedLog({frames[0]}, 36000));
  testing::BackgroundProgram follower =
      Start({"--archive", Archive(), "--follow", "--no-report", File("live.txt")});
  ASSERT_TRUE(HoldsFrames(1)) << follower.Err();
  // A new pass written over the log's name: read again from its start.
  WriteFile(File("next.txt"), StampedLog({frames[0], frames[1], frames[2]}, 36000));
  std::filesystem::rename(File("next.txt"), File("live.txt"));
  EXPECT_TRUE(HoldsFrames(3)) << follower.Err();
  // While the follower waits for more, another program can write the archive.
  if (GetParam() == Store::File) {
    SqliteDatabase db(Archive(), SqliteAccess::ReadWrite);
    db.WaitWhileBusy(std::chrono::milliseconds(3000));
    EXPECT_NO_THROW(db.Execute("BEGIN IMMEDIATE; ROLLBACK"));
  } else {
    // No transaction of the follower is left open to hold the log's row.
    EXPECT_EQ(testing::QueryRows(Db(),
                                 "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                 "current_database() AND state = 'idle in transaction'"),
              (testing::Rows{{"0"}}));
  }
  EXPECT_EQ(follower.Stop(SIGTERM), 0) << follower.Err();
  EXPECT_EQ(Count("logs"), 1);
  EXPECT_EQ(Count("receptions"), 3);
}

// Interrupted while its frames are going in, an import leaves nothing of
// the log: the log comes through a pipe, so that the interruption falls
// where the test says, half of it read, its end not.
TEST_P(ArchiveStores, AnInterruptedImportLeavesNothingOfTheLog) {
  const std::string log = StampedLog(SeededFrames(9, 20000), 0, 1);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  testing::Launch launch;
  launch.args = {"--archive", Archive(), "--no-report", "-"};
  launch.stdinFd = ends[0];
  testing::BackgroundProgram import(KESTROVAN_DECODE_PROGRAM, dir, launch);
  close(ends[0]);
  const std::size_t half = log.size() / 2;
  for (std::size_t sent = 0; sent < half;) {
    const ssize_t n = write(ends[1], log.data() + sent, half - sent);
    ASSERT_GT(n, 0);
    sent += static_cast<std::size_t>(n);
  }
  // Every byte written has been read: the import is under way.
  for (int waiting = 1; waiting > 0;) {
    ASSERT_EQ(ioctl(ends[1], FIONREAD, &waiting), 0);
    if (waiting > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  import.Signal(SIGINT);
  close(ends[1]);
  EXPECT_EQ(import.EndsWithin(std::chrono::seconds(60)), 1);
  EXPECT_NE(import.Err().find("interrupted"), std::string::npos) << import.Err();
  EXPECT_NE(import.Out().find("standard input: not imported (interrupted)"), std::string::npos)
      << import.Out();
  EXPECT_EQ(FrameCount(), 0);
  EXPECT_EQ(Count("logs"), 0);
}

// An archive given as LOG reads the same from either store: its frames in
// archive order and its passes, within a time range, of chosen stations,
// judged by limits.
TEST_P(ArchiveStores, AnArchiveGivenAsLogReadsAsAFileOfTheSameLogs) {
  const std::vector<std::string> frames = SeededFrames(13, 600);
  WriteFile(File("late.txt"), StampedLog({frames.begin(), frames.begin() + 200}, 50000));
  WriteFile(File("early.txt"), StampedLog({frames.begin() + 150, frames.begin() + 400}, 100));
  std::string untimed;
  for (std::size_t i = 400; i < frames.size(); ++i) untimed += frames[i] + "\n";
  WriteFile(File("untimed.txt"), untimed);
  const std::string reference = File("reference.sqlite");
  for (const auto& [log, station] :
       {std::pair{"late.txt", "AA1"}, {"early.txt", "BB2"}, {"untimed.txt", "CC3"}}) {
    Import(log, station);
    ASSERT_EQ(
        Decode({"--archive", reference, "--station", station, "--no-report", File(log)}).exitCode,
        0);
  }
  const std::vector<std::vector<std::string>> choices = {
      {},
      {"--since", "2026-12-01T00:10:00Z"},
      {"--since", "2026-12-01T00:10:00Z", "--until", "2026-12-01T14:00:00Z"},
      {"--station", "BB2"},
      {"--stations", "AA1,CC3"},
      {"--limits", KESTROVAN_SOURCE_DIR "/examples/limits.toml"},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(::testing::PrintToString(choice));
    std::vector<std::string> args = {"--report", File("got.tlm"), "--csv", "-"};
    args.insert(args.end(), choice.begin(), choice.end());
    std::vector<std::string> expectedArgs = args;
    expectedArgs[1] = File("expected.tlm");
    args.push_back(Archive());
    expectedArgs.push_back(reference);
    const ProgramResult got = Decode(args);
    const ProgramResult expected = Decode(expectedArgs);
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    ASSERT_EQ(got.exitCode, 0) << got.err;
    EXPECT_GT(expected.out.size(), 1000u);
    EXPECT_TRUE(got.out == expected.out)
        << "the CSVs differ (" << got.out.size() << " and " << expected.out.size() << " bytes)";
    EXPECT_TRUE(testing::ReadFile(File("got.tlm")) == testing::ReadFile(File("expected.tlm")))
        << "the reports differ";
    // Its passes too, each judged by the limits when given.
    std::vector<std::string> passes = {"--passes", "-"};
    passes.insert(passes.end(), choice.begin(), choice.end());
    std::vector<std::string> expectedPasses = passes;
    passes.push_back(Archive());
    expectedPasses.push_back(reference);
    const ProgramResult gotPasses = Decode(passes);
    const ProgramResult expectedPassTable = Decode(expectedPasses);
    ASSERT_EQ(gotPasses.exitCode, 0) << gotPasses.err;
    EXPECT_GT(expectedPassTable.out.size(), 200u);
    EXPECT_EQ(gotPasses.out, expectedPassTable.out);
  }
}

// An archive file given as LOG with --archive is merged into a file or
// uploaded to a server: its logs and receptions come along, as if its logs
// had been imported there, and twice adds nothing.
TEST_P(ArchiveStores, MergingAnArchiveBringsItsLogsAndReceptionsAndTwiceAddsNothing) {
  const std::vector<std::string> frames = SeededFrames(5, 30);
  WriteFile(File("a.txt"), StampedLog({frames.begin(), frames.begin() + 20}, 36000));
  WriteFile(File("b.txt"), StampedLog({frames.begin() + 10, frames.end()}, 36090));
  auto importInto = [this](const std::string& archive, const std::string& station,
                           const std::string& log) {
    const ProgramResult r =
        Decode({"--archive", archive, "--station", station, "--no-report", File(log)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  };
  importInto(Archive(), "AA1", "a.txt");
  importInto(File("b.sqlite"), "BB2", "b.txt");
  importInto(File("both.sqlite"), "AA1", "a.txt");
  importInto(File("both.sqlite"), "BB2", "b.txt");

  const ProgramResult merge = Decode({"--archive", Archive(), "--no-report", File("b.sqlite")});
  ASSERT_EQ(merge.exitCode, 0) << merge.err;
  EXPECT_EQ(merge.out, "20 frames decoded\n" + File("b.sqlite") + ": 20 frames, 10 new in " +
                           Archive() + "\n");
  // The same as importing both logs into one archive.
  auto contents = [](const std::string& time, const std::string& receptionTime) {
    return "SELECT f.frame_hex, " + time + ", l.path, l.station, r.line_number, " + receptionTime +
           " FROM frames f JOIN receptions r ON r.frame_id = f.id JOIN logs l ON l.id = r.log_id";
  };
  auto sorted = [](testing::Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const testing::Rows both = sorted(
      testing::QueryArchiveFile(File("both.sqlite"), contents("f.received_utc", "r.received_utc")));
  const std::string here = contents(TimeText("f.received_utc"), TimeText("r.received_utc"));
  EXPECT_EQ(sorted(Query(here)), both);
  EXPECT_EQ(both.size(), 40u);
  EXPECT_EQ(Count("logs"), 2);

  const ProgramResult again = Decode({"--archive", Archive(), "--no-report", File("b.sqlite")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(": 20 frames, 0 new in "), std::string::npos) << again.out;
  EXPECT_EQ(sorted(Query(here)), both);
  EXPECT_EQ(Count("logs"), 2);
}

// Following a log through its replacements, the closing line counts every
// frame that entered the archive, not only the last file's.
TEST_P(ArchiveStores, FollowingThroughReplacementsTheClosingLineCountsEveryFrame) {
  const std::vector<std::string> frames = SeededFrames(33, 100);
  auto pass = [&](int i) {
    return StampedLog({frames.begin() + i * 20, frames.begin() + (i + 1) * 20}, 36000 + i * 1000);
  };
  WriteFile(File("live.txt"), pass(0));
  testing::BackgroundProgram follower =
      Start({"--archive", Archive(), "--follow", "--no-report", File("live.txt")});
  ASSERT_TRUE(HoldsFrames(20)) << follower.Err();
  for (int i = 1; i < 5; ++i) {
    WriteFile(File("next.txt"), pass(i));
    std::filesystem::rename(File("next.txt"), File("live.txt"));
    ASSERT_TRUE(HoldsFrames(20 * (i + 1))) << follower.Err();
  }
  EXPECT_EQ(follower.Stop(SIGTERM), 0) << follower.Err();
  EXPECT_NE(follower.Out().find(File("live.txt") + ": 100 frames, 100 new in " + Archive() + "\n"),
            std::string::npos)
      << follower.Out();
  EXPECT_EQ(FrameCount(), 100);
}

// While following, frames are committed in batches about once a second,
// not one commit a frame.
TEST_P(ArchiveStores, AFollowedLogsFramesAreCommittedAboutOnceASecond) {
  const std::vector<std::string> frames = SeededFrames(34, 61);
  WriteFile(File("live.txt"), StampedLog({frames[0]}, 36000));
  testing::BackgroundProgram follower =
      Start({"--archive", Archive(), "--follow", "--no-report", File("live.txt")});
  ASSERT_TRUE(HoldsFrames(1)) << follower.Err();
  CommitCounter commits(*this);
  // A frame every 50 ms for three seconds, the archive looked at every 10 ms.
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 1; i < frames.size(); ++i) {
    {
      std::ofstream out(File("live.txt"), std::ios::app | std::ios::binary);
      out << "10:01:" << (i < 10 ? "0" : "") << i % 60 << " " << frames[i] << "\n";
    }
    const auto next = start + std::chrono::milliseconds(50 * i);
    while (std::chrono::steady_clock::now() < next) {
      commits.Seen();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(HoldsFrames(61));
  const int seen = commits.Seen();
  EXPECT_EQ(follower.Stop(SIGTERM), 0) << follower.Err();
  // One commit a second, and one more for a batch that began before the count.
  EXPECT_LE(seen, static_cast<int>(seconds) + 2) << "over " << seconds << " s";
  EXPECT_GE(seen, 2);
  EXPECT_EQ(FrameCount(), 61);
}

// kestrovan-decode --passes on an archive: passes of its receptions, each
// station's, within --since and --until; --station keeps the chosen
// stations' passes under their numbers.
TEST_P(ArchiveStores, PassesOfAnArchiveAreItsStationsReceptions) {
  const std::vector<std::string> frames = SeededFrames(28, 6);
  // Station AA1: frames 0..2 in one pass, frame 3 forty minutes later.
  WriteFile(File("a.txt"), "# pass, AOS 2026-12-01\n10:00:00 " + frames[0] + "\n10:00:10 " +
                               frames[1] + "\n10:01:30 " + frames[2] + "\n10:40:00 " + frames[3] +
                               "\n");
  // Station BB2 heard frames 2 and 4 in the first pass.
  WriteFile(File("b.txt"),
            "2026-12-01T10:01:20Z " + frames[2] + "\n2026-12-01T10:02:00Z " + frames[4] + "\n");
  Import("a.txt", "AA1");
  Import("b.txt", "BB2");
  const std::string header =
      "Pass,Station,AOS (UTC),LOS (UTC),Duration (s),Frames,Frames no other station received,"
      "Cut frames,Gaps over 1 min,Overlapping stations,Worst limit level\r\n";
  const std::string all = "1,AA1,2026-12-01T10:00:00Z,2026-12-01T10:01:30Z,90,3,2,,1,BB2,\r\n";
  const std::string second = "2,BB2,2026-12-01T10:01:20Z,2026-12-01T10:02:00Z,40,2,1,,0,AA1,\r\n";
  const std::string late = "3,AA1,2026-12-01T10:40:00Z,2026-12-01T10:40:00Z,0,1,1,,0,,\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string table;
  };
  const Case cases[] = {
      {{}, header + all + second + late},
      {{"--since", "2026-12-01T10:01:00Z", "--until", "2026-12-01T10:30:00Z"},
       header + "1,BB2,2026-12-01T10:01:20Z,2026-12-01T10:02:00Z,40,2,1,,0,AA1,\r\n"
                "2,AA1,2026-12-01T10:01:30Z,2026-12-01T10:01:30Z,0,1,0,,0,BB2,\r\n"},
      {{"--station", "BB2"}, header + second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"--passes", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(Archive());
    const ProgramResult r = Decode(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.table);
  }
}

INSTANTIATE_TEST_SUITE_P(BothStores, ArchiveStores, ::testing::Values(Store::File, Store::Server),
                         testing::StoreName);

}  // namespace
}  // namespace kestrovan
