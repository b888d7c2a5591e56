// kestrovan-decode --archive postgresql://...: the real program against a
// real server (a database of each test's own).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "archive/channel_columns.h"
#include "archive/mission_archive.h"
#include "cli/decode_program.h"
#include "server/server_archive.h"
#include "server/server_schema.h"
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

// The rows of a query on an archive file, every value as text; columns from
// `firstReal` on are doubles, given as the shortest text that reads back
// the same (SQLite's own text keeps 15 digits).
Rows FileQuery(const std::string& archive, const std::string& sql, int firstReal = 1 << 30) {
  SqliteDatabase db(archive, SqliteAccess::ReadOnly);
  SqliteStatement statement(db, sql);
  Rows rows;
  while (statement.Step()) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < statement.ColumnCount(); ++c) {
      if (statement.IsNull(c)) {
        row.push_back("NULL");
      } else if (c >= firstReal) {
        char digits[32];
        row.emplace_back(digits,
                         std::to_chars(digits, digits + sizeof digits, statement.Real(c)).ptr);
      } else {
        row.emplace_back(statement.Text(c));
      }
    }
  }
  return rows;
}

// Every frame with all its values, and every reception with its log: the
// same query text on the file and on the server, times as the file keeps them.
std::string FramesQuery(const char* time) {
  std::string columns;
  for (const std::string& c : ChannelColumnNames()) columns += ", " + c;
  return std::string("SELECT frame_hex, bus_time, mux_slot, ") + time + columns + " FROM frames";
}

// Rows in one order whatever the server's collation.
Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}
std::string ReceptionsQuery(const char* time) {
  return std::string(
             "SELECT f.frame_hex, l.path, l.station, l.frame_lines, l.new_frames, "
             "l.cut_frames, r.line_number, ") +
         time +
         " FROM receptions r JOIN frames f ON f.id = r.frame_id JOIN logs l ON l.id = "
         "r.log_id";
}
constexpr const char* kServerTime = "to_char(received_utc, 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
constexpr const char* kServerReceptionTime =
    "to_char(r.received_utc, 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";

class ServerImportTest : public testing::ServerTest {
 protected:
  std::string File(const std::string& name) const { return dir.File(name); }
  // Waits up to `seconds` for an import's backend to be in its COPY.
  std::optional<std::string> CopyingBackend(int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
      const Rows rows = testing::QueryRows(
          Admin(), "SELECT pid FROM pg_stat_activity WHERE datname = '" + DatabaseName() +
                       "' AND application_name = 'kestrovan-decode' AND query LIKE 'COPY%'");
      if (!rows.empty()) return rows[0][0];
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  TempDir dir;
};

TEST_F(ServerImportTest, AnImportIsTheSameAsIntoAFileAndTwiceAddsNothing) {
  const std::vector<std::string> frames = SeededFrames(1, 300);
  std::string log = StampedLog(frames, 86000);   // across midnight: the date rolls over
  log += "10:30:00 " + frames[3] + "\n";         // received again, later: not new
  log += "10:30:10 kestrovan.org 3C00000000\n";  // cut short
  log += frames[5] + "\n";                       // no time of its own
  WriteFile(File("pass.txt"), log);
  WriteFile(File("other.txt"), StampedLog({frames.begin() + 250, frames.end()}, 100));

  for (const std::string& path : {File("pass.txt"), File("other.txt")}) {
    const ProgramResult file =
        Decode({"--archive", File("m.sqlite"), "--station", "DL1ABC", "--no-report", path});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    const ProgramResult server =
        Decode({"--archive", Url(), "--station", "DL1ABC", "--no-report", path});
    ASSERT_EQ(server.exitCode, 0) << server.err;
    // The same line, naming the server.
    std::string line = file.out;
    line.replace(line.find(File("m.sqlite")), File("m.sqlite").size(), Url());
    EXPECT_EQ(server.out, line);
  }
  EXPECT_EQ(Count("frames"), 300);
  // Every value the same double: the server prints the shortest text too.
  EXPECT_EQ(Sorted(FileQuery(File("m.sqlite"), FramesQuery("received_utc"), 4)),
            Sorted(Query(FramesQuery(kServerTime))));
  EXPECT_EQ(Sorted(FileQuery(File("m.sqlite"), ReceptionsQuery("r.received_utc"))),
            Sorted(Query(ReceptionsQuery(kServerReceptionTime))));

  // Again: the same log, nothing new, no reception twice; its frame without
  // a time still told, as the file tells it.
  const ProgramResult again =
      Decode({"--archive", Url(), "--station", "DL1ABC", "--no-report", File("pass.txt")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "303 frames decoded\n" + File("pass.txt") + ": 303 frames, 0 new in " +
                           Url() + " (1 without a receive time)\n");
  const ProgramResult fileAgain = Decode(
      {"--archive", File("m.sqlite"), "--station", "DL1ABC", "--no-report", File("pass.txt")});
  std::string fileLine = fileAgain.out;
  fileLine.replace(fileLine.find(File("m.sqlite")), File("m.sqlite").size(), Url());
  EXPECT_EQ(again.out, fileLine);
  EXPECT_EQ(Count("logs"), 2);
  EXPECT_EQ(Count("receptions"), 302 + 50);
  EXPECT_EQ(Query("SELECT version, application FROM archive_schema"),
            (Rows{{std::to_string(kServerSchemaVersion), "kestrovan"}}));
  EXPECT_EQ(Count("channels"), kChannelCount);
}

// As in a file: importing a log again mends the times an earlier rule put a
// day late (a time of day one second before the line above), in frames and
// receptions; the roles' documented grants need nothing more while nothing
// needs mending.
TEST_F(ServerImportTest, ImportingALogAgainMendsTimesADayLate) {
  const std::vector<std::string> frames = testing::SeededFrames(11, 3);
  WriteFile(File("a.txt"), "# pass 1 2026-12-01\n10:14:20 " + frames[0] + "\n10:14:19 " +
                               frames[1] + "\n10:14:30 " + frames[2] + "\n");
  const std::vector<std::string> args = {"--archive", Url(),         "--station",
                                         "DL1ABC",    "--no-report", File("a.txt")};
  ASSERT_EQ(Decode(args).exitCode, 0);
  const std::string byId =
      "SELECT to_char(f.received_utc AT TIME ZONE 'UTC', 'DD HH24:MI:SS'), to_char(r.received_utc "
      "AT TIME ZONE 'UTC', 'DD HH24:MI:SS') FROM frames f JOIN receptions r ON r.frame_id = f.id "
      "ORDER BY f.id";
  const Rows right = {{"01 10:14:20", "01 10:14:20"},
                      {"01 10:14:19", "01 10:14:19"},
                      {"01 10:14:30", "01 10:14:30"}};
  ASSERT_EQ(Query(byId), right);
  Db().Execute(
      "UPDATE frames SET received_utc = received_utc + interval '1 day' WHERE received_utc <> "
      "'2026-12-01 10:14:20+00'");
  Db().Execute(
      "UPDATE receptions SET received_utc = received_utc + interval '1 day' WHERE received_utc "
      "<> '2026-12-01 10:14:20+00'");
  ASSERT_NE(Query(byId), right);
  const ProgramResult again = Decode(args);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(": 3 frames, 0 new in "), std::string::npos) << again.out;
  EXPECT_EQ(Query(byId), right);
  EXPECT_EQ(Count("logs"), 1);
  EXPECT_EQ(Count("receptions"), 3);
}

// A server archive read as a log keeps the chosen stations' frames, as a
// file does.
TEST_F(ServerImportTest, StationsChooseTheFramesOfAServerArchiveGivenAsLog) {
  const std::vector<std::string> frames = SeededFrames(5, 15);
  WriteFile(File("a.txt"), StampedLog({frames.begin(), frames.begin() + 10}, 0));
  WriteFile(File("b.txt"), StampedLog({frames.begin() + 5, frames.end()}, 48));
  for (const auto& [station, log] : {std::pair{"AA1", "a.txt"}, {"BB2", "b.txt"}}) {
    ASSERT_EQ(Decode({"--archive", Url(), "--station", station, "--no-report", File(log)}).exitCode,
              0);
  }
  const std::pair<std::vector<std::string>, int> cases[] = {{{}, 15},
                                                            {{"--station", "BB2"}, 10},
                                                            {{"--stations", "AA1,BB2"}, 15},
                                                            {{"--station", "ZZ9"}, 0}};
  for (const auto& [choice, frameCount] : cases) {
    std::vector<std::string> args = choice;
    args.insert(args.end(), {"--no-report", "--csv", "-", Url()});
    const ProgramResult r = Decode(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') - 1, frameCount) << r.out;
  }
}

TEST_F(ServerImportTest, ALogIsKnownByItsBytesAndStationAsInAFile) {
  const std::vector<std::string> frames = SeededFrames(21, 50);
  const std::string log = StampedLog(frames, 36000);  // under 4 KiB
  std::filesystem::create_directories(File("t"));
  WriteFile(File("a.txt"), log);
  WriteFile(File("t/copy.txt"), log);
  const std::string grown = log + StampedLog(SeededFrames(22, 10), 40000).substr(23);
  // Past 4 KiB, found by its head; grown again past that.
  const std::string long1 = grown + StampedLog(SeededFrames(26, 60), 41000).substr(23);
  const std::string long2 = long1 + StampedLog(SeededFrames(27, 5), 42000).substr(23);
  const std::string dotted = dir.Path().string() + "/t/../a.txt";
  struct Step {
    std::string content;  // a.txt's bytes for this step
    std::vector<std::string> args;
    std::string input;  // what standard input reads
    std::string said;   // a part of the import's line
  };
  const std::vector<Step> steps = {
      {log, {"--station", "DL1ABC", File("a.txt")}, "/dev/null", ": 50 frames, 50 new in "},
      // Another spelling of its path, a copy, standard input: the same log.
      {log, {"--station", "DL1ABC", dotted}, "/dev/null", ": 50 frames, 0 new in "},
      {log, {"--station", "DL1ABC", File("t/copy.txt")}, "/dev/null", ": 50 frames, 0 new in "},
      {log, {"--station", "DL1ABC", "--csv", "/dev/null", "-"}, File("t/copy.txt"), ": 50 frames"},
      // Another station's copy is another reception of each frame.
      {log, {"--station", "OK2XYZ", File("a.txt")}, "/dev/null", ": 50 frames, 0 new in "},
      // Grown: only its new lines add receptions.
      {grown, {"--station", "DL1ABC", File("a.txt")}, "/dev/null", ": 60 frames, 10 new in "},
      {long1, {"--station", "DL1ABC", File("a.txt")}, "/dev/null", ": 120 frames, 60 new in "},
      {long2, {"--station", "DL1ABC", "--csv", "/dev/null", "-"}, File("a.txt"), ": 125 frames"},
      {long2, {"--station", "DL1ABC", dotted}, "/dev/null", ": 125 frames, 0 new in "},
  };
  for (const std::string& archive : {File("m.sqlite"), Url()}) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(archive + " step " + std::to_string(i));
      WriteFile(File("a.txt"), steps[i].content);
      std::vector<std::string> args = {"--archive", archive, "--no-report"};
      args.insert(args.end(), steps[i].args.begin(), steps[i].args.end());
      const ProgramResult r = testing::DecodeWithInput(args, steps[i].input);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(r.out.find(steps[i].said), std::string::npos) << r.out;
    }
    // Two different files of one name (a logger that reuses it) are two logs.
    for (const unsigned seed : {23u, 24u}) {
      WriteFile(File("pass.txt"),
                StampedLog(SeededFrames(seed, static_cast<int>(seed) - 18), 36000));
      ASSERT_EQ(Decode({"--archive", archive, "--no-report", File("pass.txt")}).exitCode, 0);
    }
  }
  EXPECT_EQ(Count("logs"), 4);
  EXPECT_EQ(Count("receptions"), 125 + 50 + 5 + 6);
  EXPECT_EQ(Query("SELECT path, station, frame_lines, new_frames FROM logs ORDER BY id"),
            (Rows{{File("a.txt"), "DL1ABC", "125", "125"},
                  {File("a.txt"), "OK2XYZ", "50", "0"},
                  {File("pass.txt"), "NULL", "5", "5"},
                  {File("pass.txt"), "NULL", "6", "6"}}));
  // The same rows as the file's, identities and all.
  const std::string logs =
      "SELECT path, station, frame_lines, new_frames, cut_frames, content_bytes, content_sha256, "
      "head_sha256 FROM logs ORDER BY id";
  EXPECT_EQ(FileQuery(File("m.sqlite"), logs), Query(logs));
  EXPECT_EQ(Sorted(FileQuery(File("m.sqlite"), ReceptionsQuery("r.received_utc"))),
            Sorted(Query(ReceptionsQuery(kServerReceptionTime))));
}

TEST_F(ServerImportTest, TwoImportsOfOneLogAtOnceUnderTwoNamesAreOneLog) {
  // Long enough that both are at work at once, past a head, and a short one.
  for (const int count : {20000, 20}) {
    SCOPED_TRACE(count);
    const std::string log = StampedLog(SeededFrames(static_cast<unsigned>(count), count), 0, 1);
    const std::string name = "n" + std::to_string(count);
    WriteFile(File(name + "a.txt"), log);
    WriteFile(File(name + "b.txt"), log);
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<BackgroundProgram>> importers;
    for (const char* copy : {"a.txt", "b.txt"}) {
      dirs.push_back(std::make_unique<TempDir>());
      Launch launch;
      launch.args = {"--archive", Url(), "--station", "DL1ABC", "--no-report", File(name + copy)};
      importers.push_back(
          std::make_unique<BackgroundProgram>(KESTROVAN_DECODE_PROGRAM, *dirs.back(), launch));
    }
    for (auto& importer : importers) {
      EXPECT_EQ(importer->EndsWithin(std::chrono::seconds(120)), 0) << importer->Err();
    }
    EXPECT_EQ(Query("SELECT count(*), sum(frame_lines), sum(new_frames) FROM logs WHERE path LIKE "
                    "'%/" +
                    name + "_.txt'"),
              (Rows{{"1", std::to_string(count), std::to_string(count)}}));
  }
  EXPECT_EQ(Count("receptions"), 20000 + 20);
}

TEST_F(ServerImportTest, AnArchiveOfVersion1IsUpgradedKeepingItsLogsWithoutIdentity) {
  WriteFile(File("pass.txt"), std::string(testing::kExampleFrame) + "\n");
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("pass.txt")}).exitCode, 0);
  // Back to version 1 as an older program made it.
  Db().Execute(
      "DROP INDEX logs_by_head; ALTER TABLE logs DROP COLUMN content_bytes, DROP COLUMN "
      "content_sha256, DROP COLUMN head_sha256, DROP COLUMN path_bytes; ALTER TABLE receptions ADD "
      "FOREIGN KEY (frame_id) REFERENCES frames (id), ADD FOREIGN KEY (log_id) REFERENCES logs "
      "(id); UPDATE archive_schema SET version = 1");
  WriteFile(File("other.txt"), std::string(testing::kExampleFrame) + "\n\n");
  const ProgramResult upgraded = Decode({"--archive", Url(), "--no-report", File("other.txt")});
  ASSERT_EQ(upgraded.exitCode, 0) << upgraded.err;
  EXPECT_EQ(Query("SELECT version FROM archive_schema"),
            (Rows{{std::to_string(kServerSchemaVersion)}}));
  EXPECT_EQ(Query("SELECT count(*) FROM information_schema.columns WHERE table_name = 'logs' AND "
                  "column_name = 'path_bytes'"),
            (Rows{{"1"}}));
  EXPECT_EQ(Query("SELECT count(*) FROM pg_indexes WHERE indexname = 'logs_by_head'"),
            (Rows{{"1"}}));
  EXPECT_EQ(Query("SELECT count(*) FROM pg_constraint WHERE conrelid = 'receptions'::regclass AND "
                  "contype = 'f'"),
            (Rows{{"0"}}));
  // The log of version 1 has no identity.
  EXPECT_EQ(Query("SELECT content_bytes IS NULL, content_sha256 IS NULL, head_sha256 IS NULL "
                  "FROM logs ORDER BY id LIMIT 1"),
            (Rows{{"t", "t", "t"}}));
  EXPECT_EQ(Count("receptions"), 2);
}

TEST_F(ServerImportTest, ANewerSchemaOrAnotherProgramsDatabaseIsRefusedAndLeftAlone) {
  WriteFile(File("pass.txt"), std::string(testing::kExampleFrame) + "\n");
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("pass.txt")}).exitCode, 0);
  Db().Execute("UPDATE archive_schema SET version = 99");
  const ProgramResult newer = Decode({"--archive", Url(), "--no-report", File("pass.txt")});
  EXPECT_EQ(newer.exitCode, 1);
  EXPECT_EQ(newer.err, "kestrovan-decode: cannot use archive " + Url() +
                           ": an archive of a newer schema (version 99); a newer "
                           "kestrovan-decode reads it\n");
  EXPECT_EQ(Query("SELECT version FROM archive_schema"), (Rows{{"99"}}));
  EXPECT_EQ(Count("receptions"), 1);
  const ProgramResult read = Decode({"--no-report", "--csv", "-", Url()});
  EXPECT_EQ(read.exitCode, 1);
  EXPECT_NE(read.err.find("newer schema"), std::string::npos) << read.err;

  Db().Execute("DROP TABLE receptions, logs, channels, frames, archive_schema");
  Db().Execute("CREATE TABLE invoices (id integer)");
  const ProgramResult foreign = Decode({"--archive", Url(), "--no-report", File("pass.txt")});
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_EQ(foreign.err, "kestrovan-decode: cannot use archive " + Url() +
                             ": the database holds tables of another program\n");
  EXPECT_EQ(Query("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), (Rows{{"1"}}));
}

TEST_F(ServerImportTest, FourStationsAtOnceStoreEachFrameOnceAndCountEveryReception) {
  // Four passes over one pool of frames, each overlapping its neighbours by
  // half, all four at once; twice, the second time heard 100 s earlier.
  const int share = 6000;
  const std::vector<std::string> pool = SeededFrames(4, share * 5 / 2);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<BackgroundProgram>> importers;
    for (int s = 0; s < 4; ++s) {
      const std::vector<std::string> pass(pool.begin() + s * share / 2,
                                          pool.begin() + s * share / 2 + share);
      const std::string path = File("r" + std::to_string(round) + "s" + std::to_string(s) + ".txt");
      // Frame k of the pool: station s hears it at 10 * k + s (+ 100 in round 0).
      const int start = (s * share / 2) * 10 + s + (round == 0 ? 100 : 0);
      WriteFile(path, StampedLog(pass, start));
      dirs.push_back(std::make_unique<TempDir>());
      Launch launch;
      launch.args = {"--archive",   Url(), "--station", "ST" + std::to_string(s),
                     "--no-report", path};
      importers.push_back(
          std::make_unique<BackgroundProgram>(KESTROVAN_DECODE_PROGRAM, *dirs.back(), launch));
    }
    for (auto& importer : importers) {
      EXPECT_EQ(importer->EndsWithin(std::chrono::seconds(120)), 0) << importer->Err();
    }
    EXPECT_EQ(Count("frames"), share * 5 / 2);
    EXPECT_EQ(Count("receptions"), 4 * share * (round + 1));
    EXPECT_EQ(Query("SELECT count(*) FROM (SELECT frame_hex FROM frames GROUP BY frame_hex "
                    "HAVING count(*) > 1) d"),
              (Rows{{"0"}}));
    // Each frame's time is its earliest reception's.
    EXPECT_EQ(Query("SELECT count(*) FROM frames f WHERE received_utc IS DISTINCT FROM (SELECT "
                    "min(received_utc) FROM receptions r WHERE r.frame_id = f.id)"),
              (Rows{{"0"}}));
    EXPECT_EQ(Query("SELECT sum(new_frames) FROM logs"), (Rows{{std::to_string(share * 5 / 2)}}));
  }
  // Round 1's stations heard every frame earlier than round 0's.
  EXPECT_EQ(Query("SELECT count(*) FROM frames f JOIN receptions r ON r.frame_id = f.id JOIN logs "
                  "l ON l.id = r.log_id WHERE r.received_utc = f.received_utc AND l.path LIKE "
                  "'%r0s%'"),
            (Rows{{"0"}}));
}

// Another writer adds two of a log's new frames while the log is imported:
// the test's own transaction inserts them, uncommitted, as an importer of
// another pass would. The importer stops at the first (frames go in in log
// order); `crossed`: the test then also inserts the second, which the
// importer inserted before it stopped, so each waits for the other (a
// deadlock, which the server breaks by failing the importer's statement).
// Either way the log goes in whole, and each frame is stored once.
TEST_F(ServerImportTest, FramesAnotherWriterAddsMeanwhileAreStoredOnceAndTheLogGoesInWhole) {
  for (const bool crossed : {false, true}) {
    SCOPED_TRACE(crossed);
    const std::vector<std::string> frames = SeededFrames(crossed ? 52 : 51, 300);
    const std::string name = crossed ? "crossed.txt" : "met.txt";
    WriteFile(File(name), StampedLog(frames, 36000));
    auto hexOf = [&frames](int line) {
      const std::string& frame = frames[static_cast<std::size_t>(line)];
      return frame.substr(frame.find(' ') + 1);
    };
    // The tables made beforehand, by a log of other frames.
    WriteFile(File("other.txt"), StampedLog(SeededFrames(50, 5), 0));
    ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("other.txt")}).exitCode, 0);
    const std::int64_t framesBefore = Count("frames");

    // The test's transaction waits for no one longer than the importer
    // does, so that the server fails the importer's statement, not the test's.
    Db().Execute("SET deadlock_timeout = '60s'");
    Db().Execute("BEGIN");
    Db().Execute("INSERT INTO frames (frame_hex) VALUES ('" + hexOf(200) + "')");
    TempDir home;
    Launch launch;
    launch.args = {"--archive", Url(), "--no-report", File(name)};
    BackgroundProgram importer(KESTROVAN_DECODE_PROGRAM, home, launch);
    auto importerWaits = [this] {
      for (int i = 0; i < 6000; ++i) {
        if (!testing::QueryRows(Admin(), "SELECT 1 FROM pg_stat_activity WHERE datname = '" +
                                             DatabaseName() +
                                             "' AND application_name = 'kestrovan-decode' AND "
                                             "wait_event = 'transactionid'")
                 .empty()) {
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    ASSERT_TRUE(importerWaits());
    // Returns once the importer's statement has been undone.
    if (crossed) Db().Execute("INSERT INTO frames (frame_hex) VALUES ('" + hexOf(10) + "')");
    Db().Execute("COMMIT");

    ASSERT_EQ(importer.EndsWithin(std::chrono::seconds(60)), 0) << importer.Err();
    EXPECT_EQ(importer.Out(), "300 frames decoded\n" + File(name) + ": 300 frames, " +
                                  (crossed ? "298" : "299") + " new in " + Url() + "\n");
    EXPECT_EQ(Count("frames"), framesBefore + 300);
    EXPECT_EQ(Query("SELECT count(*) FROM receptions r JOIN logs l ON l.id = r.log_id WHERE l.path "
                    "= '" +
                    File(name) + "'"),
              (Rows{{"300"}}));
    // The other writer's rows had no time: they take the log's.
    EXPECT_EQ(Query("SELECT count(*) FROM frames f WHERE received_utc IS DISTINCT FROM (SELECT "
                    "min(received_utc) FROM receptions r WHERE r.frame_id = f.id)"),
              (Rows{{"0"}}));
  }
}

TEST_F(ServerImportTest, AServerThatGoesAwayMidImportLeavesNothingOfTheLogAndARerunCompletesIt) {
  WriteFile(File("first.txt"), StampedLog(SeededFrames(7, 50), 36000));
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("first.txt")}).exitCode, 0);
  const int big = 100000;
  WriteFile(File("big.txt"), StampedLog(SeededFrames(8, big), 0, 1));
  Launch launch;
  launch.args = {"--archive", Url(), "--station", "DL1ABC", "--no-report", File("big.txt")};
  BackgroundProgram import(KESTROVAN_DECODE_PROGRAM, dir, launch);
  const std::optional<std::string> backend = CopyingBackend(60);
  ASSERT_TRUE(backend) << "the import never began its COPY";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  testing::QueryRows(Admin(), "SELECT pg_terminate_backend(" + *backend + ")");
  EXPECT_EQ(import.EndsWithin(std::chrono::seconds(120)), 1);
  EXPECT_NE(import.Err().find("cannot write archive " + Url() + ": "), std::string::npos)
      << import.Err();
  EXPECT_EQ(import.Out().find("new in"), std::string::npos) << import.Out();
  EXPECT_EQ(Count("frames"), 50);
  EXPECT_EQ(Count("receptions"), 50);
  EXPECT_EQ(Query("SELECT count(*) FROM logs WHERE station = 'DL1ABC'"), (Rows{{"0"}}));

  const ProgramResult rerun = Decode(launch.args);
  ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
  EXPECT_EQ(rerun.out, std::to_string(big) + " frames decoded\n" + File("big.txt") + ": " +
                           std::to_string(big) + " frames, " + std::to_string(big) + " new in " +
                           Url() + "\n");
  EXPECT_EQ(Count("frames"), 50 + big);
  EXPECT_EQ(Count("receptions"), 50 + big);
}

TEST_F(ServerImportTest, AnInterruptedImportLeavesNothingOfTheLog) {
  // The log comes through a pipe, so that the interruption falls where the
  // test says: its frames already streaming to the server, its end not read.
  const std::string log = StampedLog(SeededFrames(9, 20000), 0, 1);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  Launch launch;
  launch.args = {"--archive", Url(), "--no-report", "-"};
  launch.stdinFd = ends[0];
  BackgroundProgram import(KESTROVAN_DECODE_PROGRAM, dir, launch);
  close(ends[0]);
  const std::size_t firstPart = log.size() / 2;
  ASSERT_EQ(write(ends[1], log.data(), firstPart), static_cast<ssize_t>(firstPart));
  ASSERT_TRUE(CopyingBackend(60)) << "the import never began its COPY";
  import.Signal(SIGINT);
  close(ends[1]);
  EXPECT_EQ(import.EndsWithin(std::chrono::seconds(60)), 1);
  EXPECT_NE(import.Err().find("interrupted"), std::string::npos) << import.Err();
  EXPECT_EQ(Count("frames"), 0);
  EXPECT_EQ(Count("logs"), 0);
}

// Following a log, each frame reaches readers within about a second, as in a
// file archive: the last frame of a burst too, though no frame comes after it.
TEST_F(ServerImportTest, AFollowedLogsLastFrameIsCommittedWithoutWaitingForTheNext) {
  const std::vector<std::string> frames = SeededFrames(13, 8);
  WriteFile(File("live.txt"), StampedLog({frames.begin(), frames.begin() + 5}, 36000));
  Launch launch;
  launch.args = {"--archive", Url(), "--follow", "--no-report", File("live.txt")};
  BackgroundProgram follower(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // Seen once committed: the reader is another connection.
  auto holdsFrames = [this](std::int64_t count, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (!Query("SELECT 1 FROM pg_tables WHERE tablename = 'frames'").empty() &&
          Count("frames") >= count) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(holdsFrames(5, 30)) << follower.Err();
  {
    std::ofstream out(File("live.txt"), std::ios::app | std::ios::binary);
    out << StampedLog({frames.begin() + 5, frames.end()}, 37000).substr(23);
  }
  EXPECT_TRUE(holdsFrames(8, 3)) << "the burst's last frames wait for one more";
  EXPECT_EQ(follower.Stop(SIGTERM), 0) << follower.Err();
  EXPECT_EQ(Count("frames"), 8);
  EXPECT_EQ(Count("receptions"), 8);
}

TEST_F(ServerImportTest, EachCommitIsNotifiedWithItsLog) {
  WriteFile(File("pass.txt"), StampedLog(SeededFrames(11, 20), 100));
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("pass.txt")}).exitCode, 0);
  Db().Execute(std::string("LISTEN ") + kArchiveNotifyChannel);
  WriteFile(File("next.txt"), StampedLog(SeededFrames(12, 20), 100));
  ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File("next.txt")}).exitCode, 0);
  // The server hands the notification on after the commit: on a loaded
  // machine it may come a little after the importer ended.
  PGnotify* notify = nullptr;
  for (int i = 0; i < 500 && notify == nullptr; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PQconsumeInput(Db().Handle());
    notify = PQnotifies(Db().Handle());
  }
  ASSERT_NE(notify, nullptr);
  EXPECT_STREQ(notify->relname, kArchiveNotifyChannel);
  EXPECT_EQ(notify->extra, Query("SELECT id FROM logs WHERE path LIKE '%next.txt'")[0][0]);
  PQfreemem(notify);
}

TEST_F(ServerImportTest, AServerArchiveGivenAsLogReadsAsTheFileDoesInArchiveOrder) {
  const std::vector<std::string> frames = SeededFrames(13, 3000);
  WriteFile(File("late.txt"), StampedLog({frames.begin(), frames.begin() + 1000}, 50000));
  WriteFile(File("early.txt"), StampedLog({frames.begin() + 800, frames.begin() + 2000}, 100));
  std::string untimed;
  for (int i = 2000; i < 3000; ++i) untimed += frames[static_cast<std::size_t>(i)] + "\n";
  WriteFile(File("untimed.txt"), untimed);
  for (const char* log : {"late.txt", "early.txt", "untimed.txt"}) {
    ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File(log)}).exitCode, 0);
    ASSERT_EQ(Decode({"--archive", Url(), "--no-report", File(log)}).exitCode, 0);
  }
  const std::vector<std::vector<std::string>> ranges = {
      {},
      {"--since", "2026-12-01T00:10:00Z"},
      {"--since", "2026-12-01T00:10:00Z", "--until", "2026-12-01T14:00:00Z"}};
  for (const auto& range : ranges) {
    std::vector<std::string> fromFile = {"--report", File("file.tlm"), "--csv", "-"};
    fromFile.insert(fromFile.end(), range.begin(), range.end());
    std::vector<std::string> fromServer = fromFile;
    fromServer[1] = File("server.tlm");
    fromFile.push_back(File("m.sqlite"));
    fromServer.push_back(Url());
    const ProgramResult file = Decode(fromFile);
    const ProgramResult server = Decode(fromServer);
    ASSERT_EQ(file.exitCode, 0) << file.err;
    ASSERT_EQ(server.exitCode, 0) << server.err;
    EXPECT_TRUE(server.out == file.out)
        << "the CSVs differ (" << server.out.size() << " and " << file.out.size() << " bytes)";
    EXPECT_GT(file.out.size(), 1000u);
    const std::string report = testing::ReadFile(File("file.tlm"));
    EXPECT_GT(report.size(), 1000u);
    EXPECT_TRUE(testing::ReadFile(File("server.tlm")) == report) << "the reports differ";
  }
}

}  // namespace
}  // namespace kestrovan
