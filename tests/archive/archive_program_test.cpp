// kestrovan-decode with a mission archive: the real program, real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "archive/archive_schema.h"
#include "archive/channel_columns.h"
#include "archive/mission_archive.h"
#include "cli/decode_program.h"
#include "support/archive_rows.h"
#include "support/background_program.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::ProgramResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Rows = std::vector<std::vector<std::string>>;

constexpr UtcSeconds kDecember1 = 1796083200;  // 2026-12-01T00:00:00Z

// The rows of a query, every value as text ("NULL" for none).
Rows Query(const std::string& archive, const std::string& sql) {
  return testing::QueryArchiveFile(archive, sql);
}

std::int64_t Count(const std::string& archive, const std::string& table) {
  return std::stoll(Query(archive, "SELECT count(*) FROM " + table)[0][0]);
}

// Distinct frames, drawn from a seed: frame i of seed s is always the same.
std::vector<std::string> Frames(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::vector<std::string> frames;
  for (int i = 0; i < count; ++i)
    frames.push_back(testing::EncodeFrame(testing::RandomRawFrame(random)));
  return frames;
}

// A log of `frames` stamped 10 s apart from `start` (seconds into 2026-12-01).
std::string StampedLog(const std::vector<std::string>& frames, int start, int step = 10) {
  std::string log = "# pass, AOS 2026-12-01\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int t = start + static_cast<int>(i) * step;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", t / 3600 % 24, t / 60 % 60, t % 60);
    log += stamp + frames[i] + "\r\n";
  }
  return log;
}

// The frames, received times and stations of an archive, comparable as text.
Rows Contents(const std::string& archive) {
  return Query(archive,
               "SELECT f.frame_hex, f.received_utc, l.path, l.station, r.line_number, "
               "r.received_utc FROM frames f JOIN receptions r ON r.frame_id = f.id JOIN logs l "
               "ON l.id = r.log_id ORDER BY f.frame_hex, l.path, l.station, r.line_number");
}

class ArchiveProgramTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir.File(name); }
  TempDir dir;
};

TEST_F(ArchiveProgramTest, ImportsWholeFramesWithTheReportsValuesAndSaysWhatWasNew) {
  const std::vector<std::string> frames = Frames(1, 40);
  std::string log = StampedLog(frames, 36000);
  log += "10:30:00 " + frames[3] + "\n";         // received again: not new
  log += "10:30:10 kestrovan.org 3C00000000\n";  // cut short
  log += "10:30:20 " + frames[4].substr(0, 30) + "zz" + frames[4].substr(32) + "\n";  // not hex
  WriteFile(File("pass.txt"), log);
  const ProgramResult r = Decode({"--archive", File("m.sqlite"), "--station", "DL1ABC", "--csv",
                                  File("log.csv"), File("pass.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "43 frames saved to " + File("pass.tlm") + "\n" + File("pass.txt") +
                       ": 43 frames, 40 new in " + File("m.sqlite") + "\n");
  EXPECT_EQ(Query(File("m.sqlite"),
                  "SELECT path, station, frame_lines, new_frames, cut_frames FROM logs"),
            (Rows{{File("pass.txt"), "DL1ABC", "43", "40", "2"}}));
  EXPECT_EQ(Count(File("m.sqlite"), "receptions"), 41);
  EXPECT_EQ(Query(File("m.sqlite"), "SELECT received_utc FROM frames WHERE id = 4"),
            (Rows{{"2026-12-01T10:00:30Z"}}));

  // Each value as the CSV of the archive shows it, which is the report's
  // number: the same text for the same value, an empty field where the
  // frame's slot does not carry the channel.
  const ProgramResult csv = Decode({"--no-report", "--csv", File("archive.csv"), File("m.sqlite")});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  std::string columns;
  for (const std::string& c : ChannelColumnNames()) columns += ", " + c;
  const Rows values = Query(File("m.sqlite"),
                            "SELECT bus_time, mux_slot" + columns + " FROM frames" + kArchiveOrder);
  std::istringstream lines(ReadFile(File("archive.csv")));
  std::string line;
  std::getline(lines, line);  // the header
  for (const auto& row : values) {
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (line.back() == ',') fields.push_back("");
    // Frame number, BusTime, receive time and stations, then the other
    // values, then the frame's text and integrity.
    ASSERT_EQ(fields.size(), row.size() + 5) << line;
    EXPECT_EQ(fields[3], "DL1ABC") << line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& field = fields[c == 0 ? 1 : c + 3];
      if (row[c] == "NULL") {
        EXPECT_EQ(field, "") << line;
      } else {
        EXPECT_DOUBLE_EQ(std::strtod(field.c_str(), nullptr), std::strtod(row[c].c_str(), nullptr))
            << "column " << c << " of " << line;
      }
    }
  }
}

TEST_F(ArchiveProgramTest, AnArchiveGivenAsLogReadsAsALogOfItsFramesInArchiveOrder) {
  const std::vector<std::string> frames = Frames(2, 30);
  // Received out of order across two logs, and some with no time at all.
  WriteFile(File("late.txt"), StampedLog({frames.begin(), frames.begin() + 10}, 50000));
  WriteFile(File("early.txt"), StampedLog({frames.begin() + 10, frames.begin() + 25}, 40000));
  std::string untimed;
  for (int i = 25; i < 30; ++i) untimed += frames[static_cast<std::size_t>(i)] + "\n";
  WriteFile(File("untimed.txt"), untimed);
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("late.txt"),
                    File("untimed.txt"), File("early.txt")})
                .exitCode,
            0);

  struct Case {
    std::vector<std::string> range;
    std::string where;
  };
  const Case cases[] = {
      {{}, "1"},
      {{"--since", "2026-12-01T11:10:00Z"}, "received_utc >= '2026-12-01T11:10:00Z'"},
      {{"--until=2026-12-01 13:00:00"}, "received_utc <= '2026-12-01T13:00:00Z'"},
      // A frame received in that very second is kept.
      {{"--until", "2026-12-01T11:08:00Z"}, "received_utc <= '2026-12-01T11:08:00Z'"},
      {{"--since", "2026-12-01", "--until", "2026-12-01"}, "received_utc IS NOT NULL"},
      {{"--since", "2026-12-02"}, "0"},
  };
  for (const Case& c : cases) {
    std::string expectedLog;
    // Each line stamped with the frame's receive time, as a station's log
    // is: the CSV's receive times are those of such a log (no station was
    // named for these logs).
    for (const auto& row : Query(File("m.sqlite"),
                                 "SELECT frame_hex, received_utc FROM frames "
                                 "WHERE " +
                                     c.where + kArchiveOrder)) {
      expectedLog += (row[1] == "NULL" ? "" : row[1] + " ") + "kestrovan.org " + row[0] + "\n";
    }
    WriteFile(File("expected.txt"), expectedLog);
    ASSERT_EQ(Decode({"--report", File("expected.tlm"), "--csv", File("expected.csv"),
                      File("expected.txt")})
                  .exitCode,
              0);
    std::vector<std::string> args = c.range;
    for (const char* a : {"--report", "", "--csv", "", ""}) args.push_back(a);
    args[args.size() - 4] = File("out.tlm");
    args[args.size() - 2] = File("out.csv");
    args.back() = File("m.sqlite");
    const ProgramResult r = Decode(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(File("out.tlm")), ReadFile(File("expected.tlm"))) << c.where;
    EXPECT_EQ(ReadFile(File("out.csv")), ReadFile(File("expected.csv"))) << c.where;
  }
  // The archive order: received times in order, then the untimed as they came.
  const Rows order = Query(File("m.sqlite"), std::string("SELECT id FROM frames") + kArchiveOrder);
  std::vector<std::string> ids;
  for (const auto& row : order) ids.push_back(row[0]);
  std::vector<std::string> expected;
  for (int id : {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15}) {
    expected.push_back(std::to_string(id));
  }
  EXPECT_EQ(ids, expected);
}

TEST_F(ArchiveProgramTest, OverlappingLogsOfTwoStationsKeepEachFrameOnceAndBothReceptions) {
  const std::vector<std::string> frames = Frames(3, 15);
  WriteFile(File("a.txt"), StampedLog({frames.begin(), frames.begin() + 10}, 36000));
  // Station B heard frames 5..14, frames 5..9 two seconds before station A.
  WriteFile(File("b.txt"), StampedLog({frames.begin() + 5, frames.end()}, 36048));
  ASSERT_EQ(
      Decode({"--archive", File("m.sqlite"), "--station", "AA1", "--no-report", File("a.txt")})
          .exitCode,
      0);
  const ProgramResult b =
      Decode({"--archive", File("m.sqlite"), "--station", "BB2", "--no-report", File("b.txt")});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_NE(b.out.find(": 10 frames, 5 new in "), std::string::npos) << b.out;
  const std::string m = File("m.sqlite");
  EXPECT_EQ(Count(m, "frames"), 15);
  EXPECT_EQ(Count(m, "receptions"), 20);
  EXPECT_EQ(Query(m, "SELECT received_utc FROM frames WHERE id IN (5, 6, 11) ORDER BY id"),
            (Rows{{"2026-12-01T10:00:40Z"}, {"2026-12-01T10:00:48Z"}, {"2026-12-01T10:01:38Z"}}));
  // Coverage across stations, as a user would ask it.
  EXPECT_EQ(Query(m,
                  "SELECT count(*) FROM (SELECT frame_id FROM receptions GROUP BY frame_id "
                  "HAVING count(DISTINCT log_id) = 2)"),
            (Rows{{"5"}}));

  // The archive's CSV names the stations in the order they received each
  // frame, beside its earliest receive time.
  const ProgramResult csv = Decode({"--no-report", "--csv", "-", m});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Frame,BusTime,Received (UTC),Stations,Mux slot,", 0), 0u) << line;
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    const int received = i < 5 ? 36000 + 10 * i : 35998 + 10 * i;
    const std::string stations = i < 5 ? "AA1" : i < 10 ? "BB2;AA1" : "BB2";
    const std::string cells = "," + FormatUtc(kDecember1 + received) + "," + stations + ",";
    EXPECT_NE(line.find(cells), std::string::npos) << i << ": " << line;
  }
}

// --station with an archive as LOG keeps the frames the chosen stations
// received, for the report, the CSV, the limits and the passes: the
// Stations window's choice from the command line. A pass keeps its number.
TEST_F(ArchiveProgramTest, StationsChooseTheFramesOfAnArchiveGivenAsLog) {
  const std::vector<std::string> frames = Frames(3, 15);
  WriteFile(File("a.txt"), StampedLog({frames.begin(), frames.begin() + 10}, 36000));
  WriteFile(File("b.txt"), StampedLog({frames.begin() + 5, frames.end()}, 36048));
  WriteFile(File("c.txt"), StampedLog({frames.begin(), frames.begin() + 2}, 46000));
  const std::string m = File("m.sqlite");
  for (const auto& [station, log] :
       {std::pair{"AA1", "a.txt"}, {"BB2", "b.txt"}, {"CC3", "c.txt"}}) {
    ASSERT_EQ(Decode({"--archive", m, "--station", station, "--no-report", File(log)}).exitCode, 0);
  }
  const auto rows = [](const std::string& csv) {
    return static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1;
  };
  struct Case {
    std::vector<std::string> choice;
    int frames;
    std::vector<std::string> passes;  // "number,station"
  };
  const Case cases[] = {
      {{}, 15, {"1,AA1", "2,BB2", "3,CC3"}},
      {{"--station", "BB2"}, 10, {"2,BB2"}},
      {{"--station", "CC3"}, 2, {"3,CC3"}},
      {{"--station", "AA1", "--station", "CC3"}, 10, {"1,AA1", "3,CC3"}},
      {{"--stations", "BB2,CC3"}, 12, {"2,BB2", "3,CC3"}},
      {{"--station", "ZZ9"}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.empty() ? "every station" : c.choice.back());
    std::vector<std::string> args = c.choice;
    args.insert(args.end(), {"--no-report", "--csv", "-", m});
    const ProgramResult csv = Decode(args);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(rows(csv.out), c.frames) << csv.out;
    args = c.choice;
    args.insert(args.end(), {"--passes", "-", m});
    const ProgramResult passes = Decode(args);
    ASSERT_EQ(passes.exitCode, 0) << passes.err;
    std::vector<std::string> got;
    std::istringstream lines(passes.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) got.push_back(line.substr(0, line.find(',', 2)));
    EXPECT_EQ(got, c.passes) << passes.out;
  }
  // A frame shown still names every station that received it.
  const ProgramResult b = Decode({"--station", "BB2", "--no-report", "--csv", "-", m});
  EXPECT_NE(b.out.find(",BB2;AA1,"), std::string::npos) << b.out;
}

// A call sign that the CSV's Stations column could not hold apart is
// refused, and so are choices that do not fit the LOG.
TEST_F(ArchiveProgramTest, StationsThatCannotBeChosenAreRefused) {
  WriteFile(File("a.txt"), StampedLog(Frames(3, 3), 36000));
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--station", "A;B", "--csv", "-", File("a.txt")}, "without ';'"},
      {{"--station", "A\nB", "--csv", "-", File("a.txt")}, "without control characters"},
      {{"--stations", "A,\tB", "--csv", "-", File("m.sqlite")}, "without control characters"},
      {{"--stations", "A,,B", "--csv", "-", File("m.sqlite")}, "needs call signs"},
      {{"--station", "A", "--station", "B", "--csv", "-", File("a.txt")},
       "--station names it once"},
      {{"--archive", File("n.sqlite"), "--station", "A", "--no-report", File("m.sqlite")},
       "a merge into --archive takes every station's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const ProgramResult r = Decode(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(File("n.sqlite")));
}

// A time of day one second before the line above stays on its day; an
// archive that holds such frames a day late (as an earlier rule read them)
// is mended by importing the log again: frames and receptions take the
// earlier time.
TEST_F(ArchiveProgramTest, ImportingALogAgainMendsTimesADayLate) {
  const std::vector<std::string> frames = Frames(11, 3);
  WriteFile(File("a.txt"), "# pass 1 2026-12-01\n10:14:20 " + frames[0] + "\n10:14:19 " +
                               frames[1] + "\n10:14:30 " + frames[2] + "\n");
  const std::vector<std::string> args = {"--archive", File("m.sqlite"), "--station",
                                         "DL1ABC",    "--no-report",    File("a.txt")};
  ASSERT_EQ(Decode(args).exitCode, 0);
  const std::string byId =
      "SELECT f.received_utc, r.received_utc FROM frames f JOIN receptions r ON r.frame_id = f.id "
      "ORDER BY f.id";
  const Rows right = {{"2026-12-01T10:14:20Z", "2026-12-01T10:14:20Z"},
                      {"2026-12-01T10:14:19Z", "2026-12-01T10:14:19Z"},
                      {"2026-12-01T10:14:30Z", "2026-12-01T10:14:30Z"}};
  ASSERT_EQ(Query(File("m.sqlite"), byId), right);
  {
    SqliteDatabase db(File("m.sqlite"), SqliteAccess::ReadWrite);
    for (const char* table : {"frames", "receptions"}) {
      db.Execute(std::string("UPDATE ") + table +
                 " SET received_utc = replace(received_utc, '2026-12-01', '2026-12-02') WHERE "
                 "received_utc < '2026-12-01T10:14:20Z' OR received_utc > '2026-12-01T10:14:20Z'");
    }
  }
  ASSERT_NE(Query(File("m.sqlite"), byId), right);
  const ProgramResult again = Decode(args);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(": 3 frames, 0 new in "), std::string::npos) << again.out;
  EXPECT_EQ(Query(File("m.sqlite"), byId), right);
  EXPECT_EQ(Count(File("m.sqlite"), "logs"), 1);
  EXPECT_EQ(Count(File("m.sqlite"), "receptions"), 3);
}

TEST_F(ArchiveProgramTest, ALogIsKnownByItsBytesAndStationNotByHowItsPathIsSpelled) {
  const std::vector<std::string> frames = Frames(21, 50);
  const std::string log = StampedLog(frames, 36000);  // under 4 KiB
  std::filesystem::create_directories(File("t"));
  WriteFile(File("a.txt"), log);
  WriteFile(File("t/copy.txt"), log);
  const std::string m = File("m.sqlite");
  // `input`: the file standard input reads.
  auto import = [&](const std::vector<std::string>& more, const std::string& input = "/dev/null") {
    std::vector<std::string> args = {"--archive", m, "--no-report", "--station", "DL1ABC"};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramResult r = testing::DecodeWithInput(args, input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  };
  import({File("a.txt")});
  // Another spelling of its path, a copy, standard input: the same log.
  const std::string dotted = dir.Path().string() + "/t/../a.txt";
  EXPECT_NE(import({dotted}).find(": 50 frames, 0 new in "), std::string::npos);
  import({File("t/copy.txt")});
  import({"--csv", "/dev/null", "-"}, File("t/copy.txt"));
  EXPECT_EQ(Count(m, "logs"), 1);
  EXPECT_EQ(Count(m, "receptions"), 50);
  // Another station's copy is another reception of each frame.
  ASSERT_EQ(Decode({"--archive", m, "--no-report", "--station", "OK2XYZ", File("a.txt")}).exitCode,
            0);
  EXPECT_EQ(Count(m, "logs"), 2);
  EXPECT_EQ(Count(m, "receptions"), 100);

  // Grown since: the same log, and only its new lines add receptions.
  const std::vector<std::string> more = Frames(22, 10);
  WriteFile(File("a.txt"), log + StampedLog(more, 40000).substr(23));
  EXPECT_NE(import({File("a.txt")}).find(": 60 frames, 10 new in "), std::string::npos);
  EXPECT_EQ(Count(m, "receptions"), 110);
  EXPECT_EQ(Query(m, "SELECT frame_lines, new_frames FROM logs WHERE station = 'DL1ABC'"),
            (Rows{{"60", "60"}}));
  // Past 4 KiB now, found by its head; grown again, read from standard input.
  WriteFile(File("a.txt"), ReadFile(File("a.txt")) + StampedLog(Frames(26, 5), 41000).substr(23));
  EXPECT_NE(import({"--csv", "/dev/null", "-"}, File("a.txt")).find(": 65 frames, 5 new in "),
            std::string::npos);
  EXPECT_EQ(Count(m, "receptions"), 115);
  EXPECT_EQ(Count(m, "logs"), 2);

  // Two different files of one name (a logger that reuses it) are two logs.
  for (const unsigned seed : {23u, 24u}) {
    WriteFile(File("pass.txt"), StampedLog(Frames(seed, seed - 18), 36000));
    ASSERT_EQ(Decode({"--archive", m, "--no-report", File("pass.txt")}).exitCode, 0);
  }
  EXPECT_EQ(Query(m, "SELECT path, frame_lines FROM logs WHERE station IS NULL ORDER BY id"),
            (Rows{{File("pass.txt"), "5"}, {File("pass.txt"), "6"}}));
}

TEST_F(ArchiveProgramTest, TheImportLineSaysHowManyFramesHaveNoReceiveTime) {
  const std::vector<std::string> frames = Frames(27, 13);
  std::string log = StampedLog({frames.begin(), frames.begin() + 8}, 36000);
  for (int i = 8; i < 13; ++i) log += frames[static_cast<std::size_t>(i)] + "\n";
  WriteFile(File("f.txt"), log);
  const ProgramResult r = Decode({"--archive", File("m.sqlite"), "--no-report", File("f.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "13 frames decoded\n" + File("f.txt") + ": 13 frames, 13 new in " +
                       File("m.sqlite") + " (5 without a receive time)\n");
}

TEST_F(ArchiveProgramTest, ALogPathThatIsNotUtf8IsKeptForPythonToRead) {
  const std::string path = File("pass\xFF.txt");
  WriteFile(path, StampedLog(Frames(28, 3), 36000));
  const std::string m = File("m.sqlite");
  ASSERT_EQ(Decode({"--archive", m, "--no-report", path}).exitCode, 0);
  EXPECT_EQ(Query(m, "SELECT typeof(path), path FROM logs"), (Rows{{"blob", path}}));
  // Imported again by the same name: still one log.
  ASSERT_EQ(Decode({"--archive", m, "--no-report", path}).exitCode, 0);
  EXPECT_EQ(Count(m, "logs"), 1);
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const ProgramResult python = testing::RunProgram(
      "/usr/bin/python3", {"-c",
                           "import sqlite3, sys\n"
                           "db = sqlite3.connect(sys.argv[1])\n"
                           "for path, station in db.execute('SELECT path, station FROM logs'):\n"
                           "    print(path)\n",
                           m});
  EXPECT_EQ(python.exitCode, 0) << python.err;
  EXPECT_NE(python.out.find("pass\\xff.txt"), std::string::npos) << python.out;
}

TEST_F(ArchiveProgramTest, AMergeKnowsLogsByTheSameRuleAsAnImport) {
  const std::vector<std::string> frames = Frames(25, 30);
  WriteFile(File("a.txt"), StampedLog(frames, 36000));
  WriteFile(File("copy.txt"), ReadFile(File("a.txt")));
  auto import = [this](const std::string& archive, const std::string& log) {
    const ProgramResult r =
        Decode({"--archive", File(archive), "--station", "AA1", "--no-report", File(log)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  };
  import("a.sqlite", "a.txt");
  import("b.sqlite", "copy.txt");
  // The same log imported into both, by two names: merged, it is one log.
  for (int i = 0; i < 2; ++i) {
    const ProgramResult r =
        Decode({"--archive", File("a.sqlite"), "--no-report", File("b.sqlite")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(File("a.sqlite"), "logs"), 1);
    EXPECT_EQ(Count(File("a.sqlite"), "receptions"), 30);
  }

  // An archive of version 1 holding two logs read from standard input in one
  // second (same path, station and time of import) merges, and twice adds
  // nothing.
  std::filesystem::copy_file(KESTROVAN_SOURCE_DIR "/tests/fixtures/archive-v1.sqlite",
                             File("v1.sqlite"));
  for (int i = 0; i < 2; ++i) {
    const ProgramResult r =
        Decode({"--archive", File("new.sqlite"), "--no-report", File("v1.sqlite")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(File("new.sqlite"), "logs"), 4);
    EXPECT_EQ(Count(File("new.sqlite"), "receptions"), 8);
  }
}

TEST_F(ArchiveProgramTest, AMergeWithinATimeRangeBringsOnlyThoseFrames) {
  WriteFile(File("b.txt"), StampedLog(Frames(6, 10), 36000));
  // A pass received wholly before the range: neither it nor its log comes along.
  WriteFile(File("early.txt"), StampedLog(Frames(18, 5), 30000));
  ASSERT_EQ(Decode({"--archive", File("b.sqlite"), "--no-report", File("b.txt"), File("early.txt")})
                .exitCode,
            0);
  const ProgramResult r = Decode({"--archive", File("a.sqlite"), "--since", "2026-12-01T10:01:00Z",
                                  "--no-report", File("b.sqlite")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Count(File("a.sqlite"), "frames"), 4);
  EXPECT_EQ(Count(File("a.sqlite"), "receptions"), 4);
  EXPECT_EQ(Query(File("a.sqlite"), "SELECT min(received_utc) FROM frames"),
            (Rows{{"2026-12-01T10:01:00Z"}}));
  EXPECT_EQ(Query(File("a.sqlite"), "SELECT path FROM logs"), (Rows{{File("b.txt")}}));
  // The log row counts what the merge brought of it.
  EXPECT_EQ(Query(File("a.sqlite"), "SELECT frame_lines, new_frames, cut_frames FROM logs"),
            (Rows{{"4", "4", "0"}}));
}

// Starts the decoder without waiting for it; its output goes nowhere.
// Runs the batch decoder in the background; its standard error goes to
// `errors` when given, so that a failure can be told.
pid_t Start(const std::vector<std::string>& args, const std::string& errors = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    const int err =
        errors.empty() ? null : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(KESTROVAN_DECODE_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KESTROVAN_DECODE_PROGRAM, argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ArchiveProgramTest, AKilledImportLeavesTheArchiveWholeAsBeforeOrWithTheWholeLog) {
  const std::string m = File("m.sqlite");
  WriteFile(File("first.txt"), StampedLog(Frames(7, 50), 36000));
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("first.txt")}).exitCode, 0);
  std::filesystem::copy_file(m, File("before.sqlite"));
  const int big = 40000;
  WriteFile(File("big.txt"), StampedLog(Frames(8, big), 0, 1));
  // How long a whole import takes here, to kill the next ones within it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("big.txt")}).exitCode, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(99);
  int killedBefore = 0;
  for (int round = 0; round < 12; ++round) {
    // Back to the archive before the big log, a new import, killed at random.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m + suffix);
    std::filesystem::copy_file(File("before.sqlite"), m);
    const pid_t pid = Start({"--archive", m, "--no-report", File("big.txt")});
    std::this_thread::sleep_for(std::chrono::microseconds(random() % whole.count()));
    kill(pid, SIGKILL);
    Wait(pid);
    EXPECT_EQ(Query(m, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    const std::int64_t frames = Count(m, "frames");
    const std::int64_t receptions = Count(m, "receptions");
    const std::int64_t logs = Count(m, "logs");
    if (frames == 50) {
      ++killedBefore;
      EXPECT_EQ(receptions, 50);
      EXPECT_EQ(logs, 1);
    } else {
      EXPECT_EQ(frames, 50 + big);
      EXPECT_EQ(receptions, 50 + big);
      EXPECT_EQ(Query(m, "SELECT frame_lines, new_frames, cut_frames FROM logs WHERE id = 2"),
                (Rows{{std::to_string(big), std::to_string(big), "0"}}));
    }
  }
  EXPECT_GT(killedBefore, 0) << "no kill came during an import";
  // An archive left by a killed import takes the next import as any other.
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("big.txt")}).exitCode, 0);
  EXPECT_EQ(Count(m, "frames"), 50 + big);
}

TEST_F(ArchiveProgramTest, TwoImportsAtOnceBothGoIn) {
  // Both find no archive and make it: one makes it, the other waits and uses
  // it. Whether they meet while the file is switched to WAL is a matter of
  // timing, so they start together a few times.
  WriteFile(File("a.txt"), StampedLog(Frames(9, 20000), 0, 1));
  WriteFile(File("b.txt"), StampedLog(Frames(10, 20000), 0, 1));
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    const std::string m = File(std::string("m").append(std::to_string(attempt)) + ".sqlite");
    const pid_t a =
        Start({"--archive", m, "--station", "AA1", "--no-report", File("a.txt")}, File("a.err"));
    const pid_t b =
        Start({"--archive", m, "--station", "BB2", "--no-report", File("b.txt")}, File("b.err"));
    EXPECT_EQ(Wait(a), 0) << ReadFile(File("a.err"));
    EXPECT_EQ(Wait(b), 0) << ReadFile(File("b.err"));
    EXPECT_EQ(Count(m, "frames"), 40000);
    EXPECT_EQ(Count(m, "receptions"), 40000);
    EXPECT_EQ(Query(m, "SELECT station, new_frames FROM logs ORDER BY station"),
              (Rows{{"AA1", "20000"}, {"BB2", "20000"}}));
    // The new archive took its first log with a rollback journal; whichever
    // program ended last left it in WAL (the header's version bytes 2).
    const std::string file = ReadFile(m);
    ASSERT_GT(file.size(), 20u);
    EXPECT_EQ(file[18], 2);
    EXPECT_EQ(file[19], 2);
    EXPECT_FALSE(std::filesystem::exists(m + "-journal"));
  }
}

TEST_F(ArchiveProgramTest, WhatIsNotAnArchiveOfThisVersionIsRefusedAndLeftUntouched) {
  WriteFile(File("pass.txt"), std::string(testing::kExampleFrame) + "\n");
  ASSERT_EQ(Decode({"--archive", File("newer.sqlite"), "--no-report", File("pass.txt")}).exitCode,
            0);
  {
    SqliteDatabase db(File("newer.sqlite"), SqliteAccess::ReadWrite);
    db.Execute("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion + 1));
  }
  {
    SqliteDatabase db(File("foreign.sqlite"), SqliteAccess::Create);
    db.Execute("CREATE TABLE frames (x); PRAGMA user_version = 7");
  }
  WriteFile(File("notes.txt"), "my notes\n");
  std::string corrupt = ReadFile(File("newer.sqlite"));
  for (std::size_t i = 100; i < corrupt.size(); i += 7) corrupt[i] = 'x';
  WriteFile(File("corrupt.sqlite"), corrupt);
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"newer.sqlite", "a newer version"},
      {"foreign.sqlite", "not an archive of this program"},
      {"notes.txt", "not an SQLite database"},
      {"corrupt.sqlite", ""},
  };
  for (const Case& c : cases) {
    const std::string before = ReadFile(File(c.file));
    const ProgramResult r = Decode({"--archive", File(c.file), "--no-report", File("pass.txt")});
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_EQ(r.err.rfind("kestrovan-decode: cannot use archive " + File(c.file) + ": ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(File(c.file)), before) << c.file;
  }
}

TEST_F(ArchiveProgramTest, ALogThatCannotBeReadAddsNothingAndTheOthersGoIn) {
  WriteFile(File("a.txt"), StampedLog(Frames(11, 5), 36000));
  WriteFile(File("b.txt"), StampedLog(Frames(12, 5), 36000));
  std::filesystem::create_directory(File("folder.txt"));
  // Opens as a regular file, and its first read fails with EIO, as a bad disk does.
  std::filesystem::create_symlink("/proc/self/mem", File("bad-disk.txt"));
  const ProgramResult r =
      Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt"), File("missing.txt"),
              File("folder.txt"), File("bad-disk.txt"), File("b.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot read log " + File("missing.txt") + ": "), std::string::npos);
  EXPECT_NE(r.err.find("cannot read log " + File("folder.txt") + ": "), std::string::npos);
  EXPECT_NE(r.err.find("cannot read log " + File("bad-disk.txt") + ": Input/output error"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Count(File("m.sqlite"), "frames"), 10);
  EXPECT_EQ(Query(File("m.sqlite"), "SELECT path FROM logs ORDER BY id"),
            (Rows{{File("a.txt")}, {File("b.txt")}}));
  // Reports of several logs land next to each.
  EXPECT_EQ(Decode({"--archive", File("m.sqlite"), File("a.txt"), File("b.txt")}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(File("a.tlm")) && std::filesystem::exists(File("b.tlm")));
}

TEST_F(ArchiveProgramTest, NoOutputIsWrittenOverTheArchive) {
  WriteFile(File("a.txt"), StampedLog(Frames(13, 5), 36000));
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  const std::string before = ReadFile(File("m.sqlite"));
  const ProgramResult r =
      Decode({"--archive", File("m.sqlite"), "--csv", File("m.sqlite"), File("a.txt")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadFile(File("m.sqlite")), before);
}

TEST_F(ArchiveProgramTest, AFullDiskDuringAnImportIsToldAndLeavesTheArchiveAsItWas) {
  const std::string m = File("m.sqlite");
  WriteFile(File("first.txt"), StampedLog(Frames(16, 50), 36000));
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("first.txt")}).exitCode, 0);
  const Rows before = Contents(m);
  WriteFile(File("big.txt"), StampedLog(Frames(17, 20000), 0, 1));
  // Files may not grow beyond 1 MB: the archive's journal soon cannot.
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int errFile = open(File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errFile, 2);
    const int outFile = open(File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFile, 1);
    execl(KESTROVAN_DECODE_PROGRAM, KESTROVAN_DECODE_PROGRAM, "--archive", m.c_str(), "--no-report",
          File("big.txt").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_EQ(
      ReadFile(File("err.txt")).rfind("kestrovan-decode: cannot write archive " + m + ": ", 0), 0u)
      << ReadFile(File("err.txt"));
  EXPECT_EQ(Query(m, "PRAGMA integrity_check"), (Rows{{"ok"}}));
  EXPECT_EQ(Contents(m), before);
  // The last line says the log did not go in, not how many frames were decoded.
  const std::string out = ReadFile(File("out.txt"));
  const std::string notImported =
      File("big.txt") + ": not imported (cannot write archive " + m + ": ";
  EXPECT_NE(out.find("\n" + notImported), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\n', out.find(notImported)), out.size() - 1) << out;
}

TEST_F(ArchiveProgramTest, UsageMistakesExitWithTwo) {
  WriteFile(File("a.txt"), std::string(testing::kExampleFrame) + "\n");
  WriteFile(File("b.txt"), std::string(testing::kExampleFrame) + "\n");
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  const std::string m = File("m.sqlite"), a = File("a.txt"), b = File("b.txt");
  const std::vector<std::vector<std::string>> cases = {
      {a, b},
      {"--archive", m, "--report", File("x.tlm"), a, b},
      {"--archive", m, "--report", "-", a, b},
      {"--archive", m, "--csv", File("x.csv"), a, b},
      {"--archive", m, "--follow", a, b},
      {"--station", "AA1", a},
      {"--archive", m, "--station", "", a},
      {"--archive"},
      {"--since", "yesterday", m},
      {"--since", "2026-12-02", "--until", "2026-12-01", m},
      {"--since", "2026-12-01", a},        // a text log has no time range
      {"--follow", "--no-report", m},      // an archive does not grow as a log does
      {"--archive", m, "--no-report", m},  // into itself
      {"--archive", m, "--no-report", "--station", "DL1\xFF", a},  // not UTF-8
  };
  for (const auto& args : cases) {
    const ProgramResult r = Decode(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args) << r.err;
  }
}

// Starts the decoder in the background, its output streams in files of `dir`.
testing::BackgroundProgram StartInBackground(const TempDir& where,
                                             const std::vector<std::string>& args) {
  testing::Launch launch;
  launch.args = args;
  return testing::BackgroundProgram(KESTROVAN_DECODE_PROGRAM, where, launch);
}

// An interrupted or failed run keeps the logs that went in whole before it,
// nothing of the log it was in, and starts no further log; each log says
// what became of it.
TEST_F(ArchiveProgramTest, AnInterruptedOrFailedRunLeavesNothingOfTheLogInProgress) {
  const std::string m = File("m.sqlite");
  WriteFile(File("L0.txt"), StampedLog(Frames(20, 30), 36000));
  WriteFile(File("L1.txt"), StampedLog(Frames(21, 20), 36000));
  const int big = 150000;
  WriteFile(File("L2.txt"), StampedLog(Frames(22, big), 0, 1));
  WriteFile(File("L3.txt"), StampedLog(Frames(23, 10), 36000));
  struct Case {
    const char* what;
    int signal;  // sent once L0 and L1 are in, or 0
    std::vector<std::string> args;
    std::string told;  // the lines of standard output
  };
  const std::string l0 =
      "30 frames decoded\n" + File("L0.txt") + ": 30 frames, 30 new in " + m + "\n";
  const std::string l1 =
      "20 frames decoded\n" + File("L1.txt") + ": 20 frames, 20 new in " + m + "\n";
  const std::string stopped = File("L2.txt") + ": not imported (interrupted)\n" + File("L3.txt") +
                              ": not imported (interrupted before it was read)\n";
  const std::vector<std::string> all = {
      "--archive",   m, "--no-report", File("L0.txt"), File("L1.txt"), File("L2.txt"),
      File("L3.txt")};
  const Case cases[] = {
      {"SIGINT", SIGINT, all, l0 + l1 + stopped},
      {"SIGTERM", SIGTERM, all, l0 + l1 + stopped},
      {"a CSV that cannot be written",
       0,
       {"--archive", m, "--no-report", "--csv", "/dev/full", File("L2.txt")},
       File("L2.txt") + ": not imported (an output could not be written)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m + suffix);
    TempDir streams;
    testing::BackgroundProgram decoder = StartInBackground(streams, c.args);
    if (c.signal != 0) {
      // L0 and L1 are in (each its own commit): L2 is being read.
      for (int i = 0; i < 400 && !(std::filesystem::exists(m) &&
                                   Query(m, "SELECT count(*) FROM sqlite_schema")[0][0] != "0" &&
                                   Count(m, "logs") == 2);
           ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      decoder.Signal(c.signal);
    }
    const std::optional<int> code = decoder.EndsWithin(std::chrono::seconds(120));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1) << decoder.Err();
    EXPECT_EQ(decoder.Out(), c.told) << decoder.Err();
    EXPECT_EQ(Query(m, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    const bool firstTwo = c.signal != 0;
    EXPECT_EQ(Count(m, "frames"), firstTwo ? 50 : 0);
    EXPECT_EQ(Count(m, "receptions"), firstTwo ? 50 : 0);
    EXPECT_EQ(Query(m, "SELECT path FROM logs ORDER BY id"),
              firstTwo ? (Rows{{File("L0.txt")}, {File("L1.txt")}}) : Rows{});
  }
}

TEST_F(ArchiveProgramTest, AnInterruptedMergeLeavesNothingOfTheMergedArchive) {
  WriteFile(File("big.txt"), StampedLog(Frames(24, 150000), 0, 1));
  ASSERT_EQ(Decode({"--archive", File("b.sqlite"), "--no-report", File("big.txt")}).exitCode, 0);
  WriteFile(File("a.txt"), StampedLog(Frames(25, 10), 36000));
  const std::string m = File("m.sqlite");
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("a.txt")}).exitCode, 0);
  const Rows before = Contents(m);
  testing::BackgroundProgram merge =
      StartInBackground(dir, {"--archive", m, "--no-report", File("b.sqlite")});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(merge.Stop(SIGINT), 1) << "the merge ended before the signal came";
  EXPECT_EQ(merge.Out(), File("b.sqlite") + ": not imported (interrupted)\n");
  EXPECT_EQ(Contents(m), before);
  EXPECT_EQ(Count(m, "frames"), 10);
  EXPECT_EQ(Count(m, "logs"), 1);
}

// After exit 0 the archive's file alone holds every log, so that it can be
// copied as one file; when another program keeps the WAL from being emptied
// into it, the run says what a copy needs.
TEST_F(ArchiveProgramTest, AfterTheRunTheArchivesFileAloneIsTheArchiveOrTheRunSaysSo) {
  const std::string m = File("m.sqlite");
  WriteFile(File("a.txt"), StampedLog(Frames(26, 10), 36000));
  WriteFile(File("b.txt"), StampedLog(Frames(27, 10), 36000));
  struct Case {
    const char* reader;  // what another program does with the archive meanwhile
    const char* sql;
    bool oneFile;
  };
  const Case cases[] = {
      {"has it open", "SELECT 1", true},
      {"reads it", "BEGIN; SELECT count(*) FROM frames", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m + suffix);
    ASSERT_EQ(Decode({"--archive", m, "--no-report", File("a.txt")}).exitCode, 0);
    SqliteDatabase reader(m, SqliteAccess::ReadOnly);
    reader.ExecuteQuietly(c.sql);
    const ProgramResult r = Decode({"--archive", m, "--no-report", File("b.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::filesystem::copy_file(m, File("copy.sqlite"),
                               std::filesystem::copy_options::overwrite_existing);
    if (c.oneFile) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(Count(File("copy.sqlite"), "logs"), 2);
      EXPECT_EQ(Count(File("copy.sqlite"), "frames"), 20);
    } else {
      EXPECT_NE(r.err.find("still only in " + m + "-wal (another program has it open)"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("sqlite3 " + m + " \".backup COPY.sqlite\""), std::string::npos)
          << r.err;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(File("copy.sqlite") + suffix);
    }
  }
}

// An import waits for another program that holds the archive however long
// it takes, says so after a few seconds, and Ctrl+C still ends it at once.
// The other program is a writer in the middle of a long import, or a reader
// of a new archive, which takes its first import with a rollback journal:
// there a reader keeps the importer from committing, as a writer would.
TEST_F(ArchiveProgramTest, AnImportWaitsForAnotherProgramAndCtrlCEndsTheWait) {
  struct Holder {
    const char* name;
    const char* archive;
    const char* sql;  // what the other program has begun and not ended
  };
  const Holder holders[] = {
      {"a writer", "m.sqlite", "BEGIN IMMEDIATE"},
      {"a reader of a new archive", "new.sqlite", "BEGIN; SELECT count(*) FROM sqlite_schema"},
  };
  WriteFile(File("a.txt"), StampedLog(Frames(28, 10), 36000));
  WriteFile(File("b.txt"), StampedLog(Frames(29, 10), 36000));
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  for (const Holder& holder : holders) {
    const std::string m = File(holder.archive);
    const bool fresh = std::string(holder.archive) == "new.sqlite";
    const std::string waiting = "kestrovan-decode: waiting for another program using " + m +
                                " to let go (Ctrl+C ends the wait)";
    for (const bool interrupt : {false, true}) {
      SCOPED_TRACE(std::string(holder.name) + (interrupt ? ", interrupted" : ", waited for"));
      if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
          std::filesystem::remove(m + suffix);
        }
        WriteFile(m, "");
      }
      TempDir streams;
      std::optional<testing::BackgroundProgram> decoder;
      {
        SqliteDatabase other(m, SqliteAccess::ReadWrite);
        other.Execute(holder.sql);
        testing::Launch launch;
        launch.args = {"--archive", m, "--no-report", File("b.txt")};
        decoder.emplace(KESTROVAN_DECODE_PROGRAM, streams, launch);
        for (int i = 0; i < 1000 && decoder->Err().find(waiting) == std::string::npos; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(decoder->Err().find(waiting), std::string::npos) << decoder->Err();
        if (interrupt) {
          decoder->Signal(SIGINT);
          const std::optional<int> code = decoder->EndsWithin(std::chrono::seconds(2));
          ASSERT_TRUE(code.has_value()) << "still waiting two seconds after SIGINT";
          EXPECT_EQ(*code, 1);
        }
        other.Execute("ROLLBACK");
      }
      const std::optional<int> code = decoder->EndsWithin(std::chrono::seconds(60));
      ASSERT_TRUE(code.has_value());
      if (interrupt) {
        // A new archive is still being made when the wait ends: no log has
        // begun, and each says so.
        if (fresh) {
          EXPECT_EQ(decoder->Out(),
                    File("b.txt") + ": not imported (interrupted before it was read)\n");
          EXPECT_NE(decoder->Err().find("kestrovan-decode: interrupted\n"), std::string::npos)
              << decoder->Err();
        } else {
          EXPECT_EQ(decoder->Out(), File("b.txt") + ": not imported (interrupted)\n");
        }
        EXPECT_EQ(decoder->Err().find("cannot write archive"), std::string::npos) << decoder->Err();
        // The existing archive keeps b.txt from the first round; the new
        // one is left as it was, without a table.
        if (fresh) {
          EXPECT_EQ(SqliteDatabase(m, SqliteAccess::ReadOnly)
                        .QueryInteger("SELECT count(*) FROM sqlite_schema"),
                    0);
        } else {
          EXPECT_EQ(Count(m, "logs"), 2);
        }
      } else {
        EXPECT_EQ(*code, 0) << decoder->Err();
        EXPECT_EQ(Count(m, "logs"), fresh ? 1 : 2);
      }
    }
  }
}

// A long wait is said once, a few seconds in: SQLite asks again and again
// while it waits, and the user must not read the line at every asking.
TEST_F(ArchiveProgramTest, ALongWaitForAnotherProgramIsSaidOnceAfterAFewSeconds) {
  const std::string m = File("m.sqlite");
  WriteFile(File("a.txt"), StampedLog(Frames(28, 10), 36000));
  WriteFile(File("b.txt"), StampedLog(Frames(29, 10), 36000));
  ASSERT_EQ(Decode({"--archive", m, "--no-report", File("a.txt")}).exitCode, 0);
  const std::string waiting = "waiting for another program using " + m;
  TempDir streams;
  std::optional<testing::BackgroundProgram> decoder;
  {
    SqliteDatabase other(m, SqliteAccess::ReadWrite);
    other.Execute("BEGIN IMMEDIATE");
    testing::Launch launch;
    launch.args = {"--archive", m, "--no-report", File("b.txt")};
    decoder.emplace(KESTROVAN_DECODE_PROGRAM, streams, launch);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(decoder->Err().find(waiting), std::string::npos) << "said before 3 s";
    std::this_thread::sleep_for(std::chrono::seconds(5));
    other.Execute("ROLLBACK");
  }
  ASSERT_EQ(decoder->EndsWithin(std::chrono::seconds(60)), 0) << decoder->Err();
  const std::string err = decoder->Err();
  const auto first = err.find(waiting);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(waiting, first + 1), std::string::npos) << err;
  EXPECT_EQ(Count(m, "logs"), 2);
}

// SQLite's "unable to open database file" and "attempt to write a readonly
// database" come with the system's reason; nothing is written.
TEST_F(ArchiveProgramTest, AnArchiveThatCannotBeWrittenIsRefusedWithTheSystemsReason) {
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  WriteFile(File("a.txt"), StampedLog(Frames(30, 5), 36000));
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  std::filesystem::permissions(File("a.txt"), std::filesystem::perms::all);
  std::filesystem::create_directory(File("shut"));
  std::filesystem::copy_file(File("m.sqlite"), File("shut/m.sqlite"));
  std::filesystem::permissions(File("shut/m.sqlite"), std::filesystem::perms::all);
  std::filesystem::permissions(
      File("shut"), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
  std::filesystem::permissions(File("m.sqlite"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
  struct Case {
    std::string archive;
    std::string told;
  };
  const Case cases[] = {
      {File("missing/m.sqlite"), "unable to open database file: no such folder " + File("missing")},
      {File("m.sqlite"), "attempt to write a readonly database: Permission denied"},
      {File("shut/new.sqlite"),
       "unable to open database file: the folder " + File("shut") + " cannot be written"},
      {File("shut/m.sqlite"),
       "attempt to write a readonly database: the folder " + File("shut") + " cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const auto before = std::filesystem::exists(c.archive) ? ReadFile(c.archive) : "";
    const ProgramResult r =
        testing::DecodeAsUser({"--archive", c.archive, "--no-report", File("a.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("kestrovan-decode: cannot use archive " + c.archive + ": " + c.told, 0),
              0u)
        << r.err;
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(c.archive), before);
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("shut")), {}), 1);
}

// An archive in a folder the user cannot write (or on read-only media) is
// read as it stands, and nothing is made beside it.
TEST_F(ArchiveProgramTest, AnArchiveInAFolderThatCannotBeWrittenIsReadWithoutWritingBesideIt) {
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  WriteFile(File("a.txt"), StampedLog(Frames(31, 25), 36000));
  std::filesystem::create_directory(File("shut"));
  ASSERT_EQ(Decode({"--archive", File("shut/m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  ASSERT_EQ(Decode({"--no-report", "--csv", File("expected.csv"), File("shut/m.sqlite")}).exitCode,
            0);
  for (const char* suffix : {"-wal", "-shm"})
    std::filesystem::remove(File("shut/m.sqlite") + suffix);
  std::filesystem::permissions(File("shut"), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
  const ProgramResult r =
      testing::DecodeAsUser({"--no-report", "--csv", "-", File("shut/m.sqlite")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile(File("expected.csv")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("shut")), {}), 1);
}

// An archive given as LOG is a file with a name: its report goes next to it.
TEST_F(ArchiveProgramTest, AnArchiveGivenAsLogAloneHasItsReportNextToIt) {
  WriteFile(File("a.txt"), StampedLog(Frames(32, 7), 36000));
  ASSERT_EQ(Decode({"--archive", File("m.sqlite"), "--no-report", File("a.txt")}).exitCode, 0);
  const ProgramResult r = Decode({File("m.sqlite")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "7 frames saved to " + File("m.tlm") + "\n");
  EXPECT_TRUE(std::filesystem::exists(File("m.tlm")));
}

}  // namespace
}  // namespace kestrovan
