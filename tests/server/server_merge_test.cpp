// Uploads and downloads between stations' archive files and the server:
// merges, the same as merging the files with each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "archive/channel_columns.h"
#include "archive/sqlite_database.h"
#include "cli/decode_program.h"
#include "server/station_log_locks.h"
#include "server_database.h"
#include "server_test_logs.h"
#include "support/background_program.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::BackgroundProgram;
using testing::Decode;
using testing::Launch;
using testing::ProgramResult;
using testing::Rows;
using testing::SeededFrames;
using testing::StampedLog;
using testing::TempDir;
using testing::WriteFile;

// Every frame with its values and every reception with its whole log row,
// sorted: two archive files hold the same when these are equal.
// `importTimes`: with the logs' times of import (not when one log was
// imported into each archive on its own, a second apart perhaps).
Rows Contents(const std::string& archive, bool importTimes = true) {
  std::string columns;
  for (const std::string& c : ChannelColumnNames()) columns += ", f." + c;
  SqliteDatabase db(archive, SqliteAccess::ReadOnly);
  SqliteStatement statement(
      db, "SELECT f.frame_hex, f.bus_time, f.mux_slot, f.received_utc" + columns +
              ", l.path, l.station, " + (importTimes ? "l.imported_utc" : "NULL") +
              ", l.frame_lines, l.new_frames, l.cut_frames, "
              "r.line_number, r.received_utc FROM frames f LEFT JOIN receptions r ON r.frame_id "
              "= f.id LEFT JOIN logs l ON l.id = r.log_id");
  Rows rows;
  while (statement.Step()) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < statement.ColumnCount(); ++c) {
      row.push_back(statement.IsNull(c) ? "NULL" : std::string(statement.Text(c)));
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

class ServerMergeTest : public testing::ServerTest {
 protected:
  std::string File(const std::string& name) const { return dir.File(name); }
  void Run(const std::vector<std::string>& args, const std::string& expectedOut) {
    const ProgramResult r = Decode(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expectedOut);
  }
  // Two stations' archives with overlapping passes, received at different
  // times, and a log without receive times.
  void MakeStations() {
    const std::vector<std::string> frames = SeededFrames(21, 4000);
    WriteFile(File("a1.txt"), StampedLog({frames.begin(), frames.begin() + 2000}, 36000));
    WriteFile(File("b1.txt"), StampedLog({frames.begin() + 1500, frames.begin() + 3500}, 50003));
    std::string untimed;
    for (int i = 3000; i < 4000; ++i) untimed += frames[static_cast<std::size_t>(i)] + "\n";
    WriteFile(File("b2.txt"), untimed);
    ASSERT_EQ(
        Decode({"--archive", File("a.sqlite"), "--station", "AA1", "--no-report", File("a1.txt")})
            .exitCode,
        0);
    ASSERT_EQ(Decode({"--archive", File("b.sqlite"), "--station", "BB2", "--no-report",
                      File("b1.txt"), File("b2.txt")})
                  .exitCode,
              0);
  }
  TempDir dir;
};

// A direct import and an upload of one log at the same moment, each
// stopped by the test at the point where it would miss the other's row.
class ServerMergeRaceTest : public ServerMergeTest {
 protected:
  static constexpr const char* kStation = "AA1";
  void SetUp() override {
    ServerMergeTest::SetUp();
    if (IsSkipped()) return;
    log = StampedLog(SeededFrames(31, 300), 36000);  // past a head, within a pipe's buffer
    WriteFile(File("pass.txt"), log);
    ASSERT_EQ(Decode({"--archive", File("station.sqlite"), "--station", kStation, "--no-report",
                      File("pass.txt")})
                  .exitCode,
              0);
    // The tables made beforehand, by another station's upload.
    WriteFile(File("other.txt"), std::string(testing::kExampleFrame) + "\n");
    ASSERT_EQ(Decode({"--archive", File("other.sqlite"), "--station", "BB2", "--no-report",
                      File("other.txt")})
                  .exitCode,
              0);
    ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("other.sqlite")}).exitCode, 0);
  }
  // The station's short-logs lock as the server's lock table shows it: a
  // row (mode, granted) for each transaction that holds or waits for it.
  Rows StationLock() {
    return Query(
        "SELECT mode, granted FROM pg_locks WHERE locktype = 'advisory' AND database = (SELECT oid "
        "FROM pg_database WHERE datname = current_database()) AND ((classid::bigint << 32) | "
        "objid::bigint) = " +
        ShortLogsLockKeySql(std::string("'") + kStation + "'") + " ORDER BY mode, granted");
  }
  // How many of the program's connections wait for a lock, and of which kinds.
  Rows LockWaits() {
    return Query(
        "SELECT wait_event FROM pg_stat_activity WHERE datname = current_database() AND "
        "application_name = 'kestrovan-decode' AND wait_event_type = 'Lock' ORDER BY wait_event");
  }
  // Looks until `done` holds, for a minute at most (a bound against a hang).
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // The one log, each of its frames once, each reception once.
  void ExpectOneLog() {
    EXPECT_EQ(Query("SELECT frame_lines, new_frames, content_bytes FROM logs WHERE station = '" +
                    std::string(kStation) + "'"),
              (Rows{{"300", "300", std::to_string(log.size())}}));
    EXPECT_EQ(Count("frames"), 301);
    EXPECT_EQ(Count("receptions"), 301);
  }
  std::string log;
  TempDir uploadDir, importDir;
};

// The import holds the log's locks, its head read, when the upload begins:
// the upload waits for its commit, then finds its row.
TEST_F(ServerMergeRaceTest, AnUploadWaitsForTheDirectImportOfItsLogInProgress) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  Launch importLaunch;
  importLaunch.args = {"--archive", Url(), "--station", kStation, "--no-report", "-"};
  importLaunch.stdinFd = ends[0];
  BackgroundProgram import(KESTROVAN_DECODE_PROGRAM, importDir, importLaunch);
  close(ends[0]);
  const std::size_t firstPart = 3 * 4096;
  ASSERT_EQ(write(ends[1], log.data(), firstPart), static_cast<ssize_t>(firstPart));
  ASSERT_TRUE(Eventually([&] {
    return StationLock() == Rows{{"ShareLock", "t"}};
  })) << "the import never took its station's lock";

  Launch uploadLaunch;
  uploadLaunch.args = {"--archive", Url(), "--no-report", File("station.sqlite")};
  BackgroundProgram upload(KESTROVAN_DECODE_PROGRAM, uploadDir, uploadLaunch);
  bool ended = false;
  ASSERT_TRUE(Eventually([&] {
    ended = upload.EndsWithin(std::chrono::milliseconds(0)).has_value();
    return ended || StationLock().size() == 2;
  }));
  EXPECT_FALSE(ended) << "the upload did not wait for the import: " << upload.Out();
  if (!ended) {
    EXPECT_EQ(StationLock(), (Rows{{"ExclusiveLock", "f"}, {"ShareLock", "t"}}));
  }
  // Meanwhile another station's upload is held up by neither.
  Launch otherLaunch;
  otherLaunch.args = {"--archive", Url(), "--no-report", File("other.sqlite")};
  TempDir otherDir;
  BackgroundProgram other(KESTROVAN_DECODE_PROGRAM, otherDir, otherLaunch);
  EXPECT_EQ(other.EndsWithin(std::chrono::seconds(120)), 0) << other.Err();

  const std::size_t rest = log.size() - firstPart;
  ASSERT_EQ(write(ends[1], log.data() + firstPart, rest), static_cast<ssize_t>(rest));
  close(ends[1]);
  EXPECT_EQ(import.EndsWithin(std::chrono::seconds(120)), 0) << import.Err();
  EXPECT_EQ(upload.EndsWithin(std::chrono::seconds(120)), 0) << upload.Err();
  EXPECT_NE(upload.Out().find(": 300 frames, 0 new in "), std::string::npos) << upload.Out();
  ExpectOneLog();
}

// The upload holds its locks and is held up merging its frames (the test
// holds the frames table) when the import begins: the import waits for the
// upload's commit before it looks for its log, then finds the upload's row.
TEST_F(ServerMergeRaceTest, ADirectImportWaitsForTheUploadOfItsLogInProgress) {
  PgConnection holder("dbname=" + DatabaseName());
  holder.Execute("BEGIN");
  holder.Execute("LOCK TABLE frames IN SHARE MODE");
  Launch uploadLaunch;
  uploadLaunch.args = {"--archive", Url(), "--no-report", File("station.sqlite")};
  BackgroundProgram upload(KESTROVAN_DECODE_PROGRAM, uploadDir, uploadLaunch);
  ASSERT_TRUE(Eventually([&] { return LockWaits() == Rows{{"relation"}}; }))
      << "the upload never reached its frames";
  EXPECT_EQ(StationLock(), (Rows{{"ExclusiveLock", "t"}}))
      << "the upload merges its frames without its station's lock";

  Launch importLaunch;
  importLaunch.args = {"--archive", Url(), "--station", kStation, "--no-report", File("pass.txt")};
  BackgroundProgram import(KESTROVAN_DECODE_PROGRAM, importDir, importLaunch);
  // It waits for the station's lock, not, having looked for its log
  // already, for the frames.
  ASSERT_TRUE(Eventually([&] { return LockWaits().size() == 2; }))
      << "the import ran past the upload: " << import.Out();
  EXPECT_EQ(LockWaits(), (Rows{{"advisory"}, {"relation"}}));
  holder.Execute("COMMIT");
  EXPECT_EQ(upload.EndsWithin(std::chrono::seconds(120)), 0) << upload.Err();
  EXPECT_EQ(import.EndsWithin(std::chrono::seconds(120)), 0) << import.Err();
  EXPECT_NE(import.Out().find(": 300 frames, 0 new in "), std::string::npos) << import.Out();
  ExpectOneLog();
}

TEST_F(ServerMergeTest, UploadsAndADownloadEqualALocalMergeAndTwiceAddNothing) {
  MakeStations();
  // The local merge of both stations' files: b's 500 frames heard only in
  // its log without times have none.
  std::vector<std::string> localLines;
  for (const char* station : {"a.sqlite", "b.sqlite"}) {
    const ProgramResult merged =
        Decode({"--archive", File("local.sqlite"), "--no-report", File(station)});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    std::string line = merged.out;
    line.replace(line.find(File("local.sqlite")), File("local.sqlite").size(), Url());
    localLines.push_back(line);
  }
  // The same through the server, the same lines: each station uploads, one
  // downloads.
  Run({"--archive", Url(), "--no-report", File("a.sqlite")},
      "2000 frames decoded\n" + File("a.sqlite") + ": 2000 frames, 2000 new in " + Url() + "\n");
  EXPECT_EQ(localLines[0], "2000 frames decoded\n" + File("a.sqlite") +
                               ": 2000 frames, 2000 new in " + Url() + "\n");
  Run({"--archive", Url(), "--no-report", File("b.sqlite")},
      "2500 frames decoded\n" + File("b.sqlite") + ": 2500 frames, 2000 new in " + Url() +
          " (500 without a receive time)\n");
  EXPECT_EQ(localLines[1], "2500 frames decoded\n" + File("b.sqlite") +
                               ": 2500 frames, 2000 new in " + Url() +
                               " (500 without a receive time)\n");
  Run({"--archive", Url(), "--no-report", File("b.sqlite")},
      "2500 frames decoded\n" + File("b.sqlite") + ": 2500 frames, 0 new in " + Url() +
          " (500 without a receive time)\n");
  EXPECT_EQ(Count("frames"), 4000);
  EXPECT_EQ(Count("receptions"), 2000 + 2000 + 1000);
  EXPECT_EQ(Count("logs"), 3);

  Run({"--archive", File("down.sqlite"), "--no-report", Url()},
      "4000 frames decoded\n" + Url() + ": 4000 frames, 4000 new in " + File("down.sqlite") +
          " (500 without a receive time)\n");
  Run({"--archive", File("down.sqlite"), "--no-report", Url()},
      "4000 frames decoded\n" + Url() + ": 4000 frames, 0 new in " + File("down.sqlite") +
          " (500 without a receive time)\n");
  const Rows local = Contents(File("local.sqlite"));
  ASSERT_EQ(local.size(), 5000u);
  EXPECT_EQ(Contents(File("down.sqlite")), local);
}

// Logs are known by station and bytes, as a merge of files knows them: one
// log imported by one station under two paths (copied and renamed) is one
// log on the server as in the files, its receptions once; another station's
// copy of it is a log of its own.
TEST_F(ServerMergeTest, AnUploadKnowsALogByItsStationAndBytesWhateverItsPath) {
  const std::string log = StampedLog(SeededFrames(5, 50), 36000);
  WriteFile(File("pass.txt"), log);
  WriteFile(File("renamed.txt"), log);
  for (const auto& [archive, station, path] :
       std::vector<std::array<std::string, 3>>{{"x.sqlite", "AA1", "pass.txt"},
                                               {"y.sqlite", "AA1", "renamed.txt"},
                                               {"z.sqlite", "BB2", "pass.txt"}}) {
    ASSERT_EQ(Decode({"--archive", File(archive), "--station", station, "--no-report", File(path)})
                  .exitCode,
              0);
  }
  for (const char* archive : {"x.sqlite", "y.sqlite", "z.sqlite"}) {
    ASSERT_EQ(Decode({"--archive", File("local.sqlite"), "--no-report", File(archive)}).exitCode,
              0);
    ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File(archive)}).exitCode, 0);
  }
  EXPECT_EQ(Count("logs"), 2);
  EXPECT_EQ(Count("receptions"), 100);
  EXPECT_EQ(Query("SELECT station, content_bytes FROM logs ORDER BY station"),
            (Rows{{"AA1", std::to_string(log.size())}, {"BB2", std::to_string(log.size())}}));
  ASSERT_EQ(Decode({"--archive", File("down.sqlite"), "--no-report", Url()}).exitCode, 0);
  EXPECT_EQ(Contents(File("down.sqlite")), Contents(File("local.sqlite")));
}

// A log imported straight into the server and the same log uploaded from a
// station's file, in either order, is one log, as in a local merge.
TEST_F(ServerMergeTest, ALogImportedStraightAndUploadedFromAFileIsOneLog) {
  const std::string log = StampedLog(SeededFrames(6, 100), 36000);  // past 4 KiB
  WriteFile(File("direct.txt"), log);
  WriteFile(File("pass.txt"), log);
  for (const char* station : {"AA1", "BB2"}) {
    ASSERT_EQ(Decode({"--archive", File(std::string(station) + ".sqlite"), "--station", station,
                      "--no-report", File("pass.txt")})
                  .exitCode,
              0);
  }
  // AA1 imports first, then uploads; BB2 uploads first, then imports.
  const std::vector<std::vector<std::string>> runs = {{"--station", "AA1", File("direct.txt")},
                                                      {File("AA1.sqlite")},
                                                      {File("BB2.sqlite")},
                                                      {"--station", "BB2", File("direct.txt")}};
  for (const std::string& archive : {File("local.sqlite"), Url()}) {
    for (const std::vector<std::string>& run : runs) {
      std::vector<std::string> args = {"--archive", archive, "--no-report"};
      args.insert(args.end(), run.begin(), run.end());
      const ProgramResult r = Decode(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }
  EXPECT_EQ(Count("logs"), 2);
  EXPECT_EQ(Count("receptions"), 200);
  ASSERT_EQ(Decode({"--archive", File("down.sqlite"), "--no-report", Url()}).exitCode, 0);
  EXPECT_EQ(Contents(File("down.sqlite"), false), Contents(File("local.sqlite"), false));
}

// A log's path that is not UTF-8 (the server's text refuses it): readable
// in `path`, its bytes in `path_bytes`, and back as the file keeps it, a
// BLOB of those bytes, from an import, an upload and a download alike.
TEST_F(ServerMergeTest, ALogPathThatIsNotUtf8IsKeptAsItsBytes) {
  const std::string straight = File("pass\xFF.txt");
  const std::string uploaded = File("b\xC3(.txt");
  WriteFile(straight, StampedLog(SeededFrames(7, 20), 36000));
  WriteFile(uploaded, StampedLog(SeededFrames(8, 20), 40000));
  ASSERT_EQ(Decode({"--archive", File("x.sqlite"), "--no-report", uploaded}).exitCode, 0);
  for (const std::string& archive : {File("local.sqlite"), Url()}) {
    for (const std::string& source : {straight, File("x.sqlite")}) {
      const ProgramResult r = Decode({"--archive", archive, "--no-report", source});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
  }
  auto hex = [](const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
      text += digits;
    }
    return text;
  };
  EXPECT_EQ(Query("SELECT path, encode(path_bytes, 'hex') FROM logs ORDER BY id"),
            (Rows{{File("pass\uFFFD.txt"), hex(straight)}, {File("b\uFFFD(.txt"), hex(uploaded)}}));
  ASSERT_EQ(Decode({"--archive", File("down.sqlite"), "--no-report", Url()}).exitCode, 0);
  SqliteDatabase down(File("down.sqlite"), SqliteAccess::ReadOnly);
  SqliteStatement paths(down, "SELECT typeof(path), path FROM logs ORDER BY id");
  for (const std::string& path : {straight, uploaded}) {
    ASSERT_TRUE(paths.Step());
    EXPECT_EQ(paths.Text(0), "blob");
    EXPECT_EQ(paths.Text(1), path);
  }
  EXPECT_EQ(Contents(File("down.sqlite"), false), Contents(File("local.sqlite"), false));
  // Twice adds nothing: the log is known again by its bytes.
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", straight}).exitCode, 0);
  EXPECT_EQ(Count("logs"), 2);
}

TEST_F(ServerMergeTest, ADownloadWithinATimeRangeEqualsALocalMergeWithinIt) {
  MakeStations();
  for (const char* station : {"a.sqlite", "b.sqlite"}) {
    ASSERT_EQ(Decode({"--archive", File("local.sqlite"), "--no-report", File(station)}).exitCode,
              0);
    ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File(station)}).exitCode, 0);
  }
  const std::vector<std::string> range = {"--since", "2026-12-01T12:00:00Z", "--until",
                                          "2026-12-01T14:30:00Z"};
  std::vector<std::string> local = {"--archive", File("range-local.sqlite"), "--no-report"};
  local.insert(local.end(), range.begin(), range.end());
  std::vector<std::string> down = local;
  down[1] = File("range-down.sqlite");
  local.push_back(File("local.sqlite"));
  down.push_back(Url());
  const ProgramResult l = Decode(local);
  const ProgramResult d = Decode(down);
  ASSERT_EQ(l.exitCode, 0) << l.err;
  ASSERT_EQ(d.exitCode, 0) << d.err;
  const Rows expected = Contents(File("range-local.sqlite"));
  EXPECT_GT(expected.size(), 100u);
  EXPECT_LT(expected.size(), 4000u);
  EXPECT_EQ(Contents(File("range-down.sqlite")), expected);

  // An upload within a range sends only those frames.
  Db().Execute("TRUNCATE receptions, logs, frames");
  std::vector<std::string> up = {"--archive", Url(), "--no-report"};
  up.insert(up.end(), range.begin(), range.end());
  up.push_back(File("local.sqlite"));
  ASSERT_EQ(Decode(up).exitCode, 0);
  ASSERT_EQ(Decode({"--archive", File("round.sqlite"), "--no-report", Url()}).exitCode, 0);
  EXPECT_EQ(Contents(File("round.sqlite")), expected);
}

}  // namespace
}  // namespace kestrovan
