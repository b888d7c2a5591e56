// Passes made of receptions: the pure table, then the receptions of a text
// log and of an archive as kestrovan-decode --passes reads them.
#include "passes/pass_table.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "cli/decode_program.h"
#include "report/csv.h"
#include "report/pass_limit_levels.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

constexpr UtcSeconds kT = 1796119200;  // 2026-12-01T10:00:00Z

// A reception: frame, station, seconds after kT (or none), BusTime, cut.
struct R {
  std::uint32_t frame;
  std::uint32_t station;
  std::optional<int> after;
  std::uint32_t busTime = 0;
  bool cut = false;
};

Receptions Of(std::vector<R> list, std::vector<std::string> stations = {"AA1", "BB2", "CC3"}) {
  Receptions receptions;
  receptions.Stations = std::move(stations);
  for (const R& r : list) {
    Reception& x = receptions.List.emplace_back();
    x.Frame = r.frame;
    x.Station = r.station;
    if (r.after) x.Received = kT + *r.after;
    x.BusTime = r.busTime;
    x.Cut = r.cut;
    receptions.FrameCount = std::max(receptions.FrameCount, r.frame + 1);
  }
  return receptions;
}

// A pass as one comparable line: "station aos+ los+ duration frames only cut gaps overlapping".
std::string Line(const Pass& p) {
  auto at = [](const std::optional<UtcSeconds>& t) {
    return t ? std::to_string(*t - kT) : std::string("-");
  };
  std::string overlapping;
  for (const std::string& s : p.OverlappingStations)
    overlapping += (overlapping.empty() ? "" : ";") + s;
  return p.Station + " " + at(p.Aos) + " " + at(p.Los) + " " + std::to_string(p.DurationSeconds) +
         " " + std::to_string(p.Frames) + " " + std::to_string(p.FramesOnlyHere) + " " +
         (p.CutFrames ? std::to_string(*p.CutFrames) : "?") + " " +
         std::to_string(p.GapsOverAMinute) + " [" + overlapping + "]";
}

std::vector<std::string> Lines(const PassTable& table) {
  std::vector<std::string> lines;
  for (const Pass& p : table.Passes) lines.push_back(Line(p));
  return lines;
}

TEST(PassTable, ReceptionsAndThePassesTheyGive) {
  struct Case {
    const char* what;
    std::vector<R> receptions;
    std::vector<std::string> passes;
    std::uint64_t withoutTime = 0;
  };
  const Case cases[] = {
      {"nothing received", {}, {}},
      {"one frame is a pass of no length", {{0, 0, 0}}, {"AA1 0 0 0 1 1 0 0 []"}},
      {"a gap of exactly ten minutes stays in the pass",
       {{0, 0, 0}, {1, 0, 600}},
       {"AA1 0 600 600 2 2 0 1 []"}},
      {"a second more starts another",
       {{0, 0, 0}, {1, 0, 601}},
       {"AA1 0 0 0 1 1 0 0 []", "AA1 601 601 0 1 1 0 0 []"}},
      {"gaps over a minute inside a pass are counted, a minute itself is not",
       {{0, 0, 0}, {1, 0, 60}, {2, 0, 121}, {3, 0, 131}, {4, 0, 300}},
       {"AA1 0 300 300 5 5 0 2 []"}},
      {"receptions out of order are taken in time order",
       {{0, 0, 30}, {1, 0, 0}, {2, 0, 2000}},
       {"AA1 0 30 30 2 2 0 0 []", "AA1 2000 2000 0 1 1 0 0 []"}},
      {"two stations overlapping: the frames both received are nobody's alone",
       {{0, 0, 0}, {1, 0, 10}, {2, 0, 20}, {1, 1, 12}, {2, 1, 22}, {3, 1, 32}},
       {"AA1 0 20 20 3 1 0 0 [BB2]", "BB2 12 32 20 3 1 0 0 [AA1]"}},
      {"passes that touch at one second overlap; one after LOS does not",
       {{0, 0, 0}, {1, 0, 100}, {2, 1, 100}, {3, 2, 101}},
       {"AA1 0 100 100 2 2 0 1 [BB2]", "BB2 100 100 0 1 1 0 0 [AA1]", "CC3 101 101 0 1 1 0 0 []"}},
      {"a station hearing a frame twice counts it once, at the first time",
       {{0, 0, 0}, {1, 0, 10}, {0, 0, 5000}},
       {"AA1 0 10 10 2 2 0 0 []"}},
      {"a pass overlapped by two passes of one other station names it once",
       {{0, 0, 0}, {1, 0, 500}, {2, 0, 1000}, {3, 0, 1500}, {4, 1, 100}, {5, 1, 1200}},
       {"AA1 0 1500 1500 4 4 0 3 [BB2]", "BB2 100 100 0 1 1 0 0 [AA1]",
        "BB2 1200 1200 0 1 1 0 0 [AA1]"}},
      {"same AOS: by station",
       {{0, 1, 0}, {1, 0, 0}},
       {"AA1 0 0 0 1 1 0 0 [BB2]", "BB2 0 0 0 1 1 0 0 [AA1]"}},
      {"frames without a receive time among timed ones are in no pass",
       {{0, 0, 0}, {1, 0, std::nullopt}, {2, 0, 10}},
       {"AA1 0 10 10 2 2 0 0 []"},
       1},
      {"cut frames are counted in their pass",
       {{0, 0, 0, 0, true}, {1, 0, 10}, {2, 0, 20, 0, true}},
       {"AA1 0 20 20 3 3 2 0 []"}},
      {"a log without times: passes by BusTime, as Time to Scale breaks its lines",
       {{0, 0, std::nullopt, 100},
        {1, 0, std::nullopt, 170},
        {2, 0, std::nullopt, 470},  // 300 s later: the same pass
        {3, 0, std::nullopt, 771},  // 301 s: a new pass
        {4, 0, std::nullopt, 700},  // BusTime goes back: a reset, a new pass
        {5, 0, std::nullopt, 710, true}},
       {"AA1 - - 370 3 3 0 2 []", "AA1 - - 0 1 1 0 0 []", "AA1 - - 10 2 2 1 0 []"}},
  };
  for (const Case& c : cases) {
    const PassTable table = MakePasses(Of(c.receptions));
    EXPECT_EQ(Lines(table), c.passes) << c.what;
    EXPECT_EQ(table.FramesWithoutTime, c.withoutTime) << c.what;
  }
}

// Which pass holds each reception, in the order of the passes as the table
// lists them: what the window's Passes needs to find a pass's frames.
TEST(PassTable, EachReceptionIsToldThePassThatHoldsIt) {
  const struct {
    const char* what;
    std::vector<R> receptions;
    std::vector<std::uint32_t> passOf;
  } cases[] = {
      {"by time, out of order, passes put in order of AOS; a repeat and an untimed frame in none",
       {{0, 1, 0}, {1, 0, 5}, {2, 0, 2000}, {0, 0, 3}, {1, 0, 6000}, {3, 0, std::nullopt}},
       {0, 1, 2, 1, kInNoPass, kInNoPass}},
      {"by BusTime, in log order",
       {{0, 0, std::nullopt, 100}, {1, 0, std::nullopt, 500}, {2, 0, std::nullopt, 510}},
       {0, 1, 1}},
      {"nothing received", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> passOf = {7};
    const PassTable table = MakePasses(Of(c.receptions), kDefaultPassGapSeconds, &passOf);
    EXPECT_EQ(passOf, c.passOf) << c.what;
    // The same table as without asking.
    EXPECT_EQ(Lines(table), Lines(MakePasses(Of(c.receptions)))) << c.what;
  }
}

TEST(PassTable, TheGapIsTheCallersAndAnArchiveKnowsNoCutFrames) {
  Receptions receptions = Of({{0, 0, 0}, {1, 0, 120}, {2, 0, 300}});
  EXPECT_EQ(MakePasses(receptions, 120).Passes.size(), 2u);
  EXPECT_EQ(MakePasses(receptions, 180).Passes.size(), 1u);
  receptions.CutFramesKnown = false;
  EXPECT_EQ(Line(MakePasses(receptions).Passes.at(0)), "AA1 0 300 300 3 3 ? 2 []");
}

TEST(PassTable, BusTimeBreaksAreTheChartsRule) {
  const struct {
    double before, after;
    bool isBreak;
  } cases[] = {{100, 400, false}, {100, 400.5, true}, {100, 99, true}, {100, 100, false}};
  for (const auto& c : cases) EXPECT_EQ(IsPassBreak(c.before, c.after), c.isBreak);
}

TEST(PassTable, CsvHasOneRowPerPassWithEmptyCellsForWhatIsNotKnown) {
  PassTable table = MakePasses(Of({{0, 0, 0}, {1, 0, 70}, {1, 1, 65}, {2, 1, 80}}, {"AA1", "B,2"}));
  table.Passes[0].WorstLimitLevel = "warning";
  EXPECT_EQ(PassTableCsv(table),
            "Pass,Station,AOS (UTC),LOS (UTC),Duration (s),Frames,Frames no other station "
            "received,Cut frames,Gaps over 1 min,Overlapping stations,Worst limit level\r\n"
            "1,AA1,2026-12-01T10:00:00Z,2026-12-01T10:01:10Z,70,2,1,0,1,\"B,2\",warning\r\n"
            "2,\"B,2\",2026-12-01T10:01:05Z,2026-12-01T10:01:20Z,15,2,1,0,0,AA1,\r\n");
  // Several overlapping stations share one cell, unquoted: ';' is no CSV separator.
  const PassTable three = MakePasses(Of({{0, 0, 0}, {1, 0, 100}, {1, 1, 10}, {2, 2, 20}}));
  EXPECT_NE(PassTableCsv(three).find(
                "\r\n1,AA1,2026-12-01T10:00:00Z,2026-12-01T10:01:40Z,100,2,1,0,1,BB2;CC3,\r\n"),
            std::string::npos)
      << PassTableCsv(three);
  EXPECT_EQ(PassTableCsv(MakePasses(Of({{0, 0, std::nullopt, 5}}))).substr(153),
            "1,AA1,,,0,1,1,0,0,,\r\n");
}

// A pass's worst limit level is the worst of the frames its own receptions
// hold: another station's frames at the same time, and frames in no pass,
// do not count.
TEST(PassTable, WorstLimitLevelIsTheWorstOfThePassesOwnFrames) {
  // AA1 hears frames 0..2, BB2 frames 2..3 (frame 2 shared), AA1 again frame
  // 4 an hour later; frame 5 has no receive time and is in no pass.
  const Receptions receptions = Of({{0, 0, 0},
                                    {1, 0, 5},
                                    {2, 0, 10},
                                    {2, 1, 9},
                                    {3, 1, 15},
                                    {4, 0, 3600},
                                    {5, 0, std::nullopt}});
  constexpr Level W = Level::Within, Y = Level::Yellow, R = Level::Red;
  const struct {
    std::vector<Level> frames;  // frames 0..5
    std::vector<std::string> passes;
  } cases[] = {
      {{W, W, W, W, W, W}, {"within", "within", "within"}},
      {{W, Y, W, W, W, W}, {"yellow", "within", "within"}},
      {{W, Y, W, R, W, W}, {"yellow", "red", "within"}},
      {{R, Y, W, W, W, W}, {"red", "within", "within"}},
      {{W, W, R, W, Y, W}, {"red", "red", "yellow"}},
      {{W, W, W, W, W, R}, {"within", "within", "within"}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> passOf;
    PassTable table = MakePasses(receptions, kDefaultPassGapSeconds, &passOf);
    ASSERT_EQ(Lines(table),
              (std::vector<std::string>{"AA1 0 10 10 3 2 0 0 [BB2]", "BB2 9 15 6 2 1 0 0 [AA1]",
                                        "AA1 3600 3600 0 1 1 0 0 []"}));
    FillWorstLimitLevels(table, receptions, passOf,
                         [&c](std::uint32_t frame) { return c.frames.at(frame); });
    std::vector<std::string> worst;
    for (const Pass& pass : table.Passes) worst.push_back(pass.WorstLimitLevel);
    EXPECT_EQ(worst, c.passes) << ::testing::PrintToString(c.passes);
  }
}

// With --limits, the pass table's last column is each pass's worst level as
// the frames' CSV judges its frames, for a log and for an archive of it;
// without, it stays empty (above).
TEST(PassesProgram, WithLimitsEachPassHasTheWorstLevelOfItsFrames) {
  testing::TempDir dir;
  const std::string log = KESTROVAN_SOURCE_DIR "/examples/ground-station-log.txt";
  const std::string limits = KESTROVAN_SOURCE_DIR "/examples/limits.toml";
  // Each frame's level: the first word of the CSV's last cell ("within", or
  // "red: Battery Voltage red high; ...").
  const testing::ProgramResult csv =
      testing::Decode({"--csv", "-", "--no-report", "--limits", limits, log});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  std::vector<std::string> levels;
  std::istringstream rows(csv.out);
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    const std::string cell = row.substr(row.rfind(',') + 1);
    levels.push_back(cell.substr(0, cell.find_first_of(":\r")));
  }
  ASSERT_EQ(levels.size(), 120u);

  ASSERT_EQ(testing::Decode(
                {"--archive", dir.File("m.sqlite"), "--station", "DK0KSV", "--no-report", log})
                .exitCode,
            0);
  for (const std::string& source : {log, dir.File("m.sqlite")}) {
    SCOPED_TRACE(source);
    const testing::ProgramResult passes =
        testing::Decode({"--passes", "-", "--limits", limits, source});
    ASSERT_EQ(passes.exitCode, 0) << passes.err;
    // One station: its passes hold the frames in log order, one after another.
    std::istringstream lines(passes.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.substr(line.rfind(',') + 1), "Worst limit level\r");
    std::size_t first = 0;
    std::vector<std::string> worst;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::istringstream fields(line.substr(0, line.size() - 1));
      for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
      ASSERT_EQ(cells.size(), 11u) << line;
      const std::size_t frames = std::stoul(cells[5]);
      std::string expected = "within";
      for (std::size_t f = first; f < first + frames; ++f) {
        if (levels.at(f) == "red" || (levels.at(f) == "yellow" && expected == "within")) {
          expected = levels.at(f);
        }
      }
      first += frames;
      worst.push_back(cells[10]);
      EXPECT_EQ(cells[10], expected) << line;
    }
    EXPECT_EQ(first, 120u);
    // The sample limits make the second pass yellow (frames 71 and 73) and
    // the third red (frame 88).
    EXPECT_EQ(worst, (std::vector<std::string>{"within", "yellow", "red"}));
  }

  // A wrong limits file: exit 2 in the compiler's form, no table.
  testing::WriteFile(dir.File("bad.toml"), "[battery_voltage]\nred = [9, 1]\n");
  const testing::ProgramResult bad =
      testing::Decode({"--passes", "-", "--limits", dir.File("bad.toml"), log});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind(dir.File("bad.toml") + ":2:", 0), 0u) << bad.err;
}

// kestrovan-decode --passes on a text log: the same table a log with times
// gives by time, without times by BusTime (an archive's: the suite over
// both stores).
TEST(PassesProgram, WritesThePassTableOfALog) {
  testing::TempDir dir;
  std::mt19937 random(28);
  std::vector<std::string> frames;
  for (int i = 0; i < 6; ++i)
    frames.push_back(testing::EncodeFrame(testing::RandomRawFrame(random)));
  // Station AA1: frames 0..2 in one pass, frame 3 forty minutes later.
  testing::WriteFile(dir.File("a.txt"), "# pass, AOS 2026-12-01\n10:00:00 " + frames[0] +
                                            "\n10:00:10 " + frames[1] + "\n10:01:30 " + frames[2] +
                                            "\n10:40:00 " + frames[3] + "\n");
  const std::string header =
      "Pass,Station,AOS (UTC),LOS (UTC),Duration (s),Frames,Frames no other station received,"
      "Cut frames,Gaps over 1 min,Overlapping stations,Worst limit level\r\n";

  const testing::ProgramResult log =
      testing::Decode({"--passes", "-", "--station", "AA1", dir.File("a.txt")});
  ASSERT_EQ(log.exitCode, 0) << log.err;
  EXPECT_EQ(log.out, header +
                         "1,AA1,2026-12-01T10:00:00Z,2026-12-01T10:01:30Z,90,3,3,0,1,,\r\n"
                         "2,AA1,2026-12-01T10:40:00Z,2026-12-01T10:40:00Z,0,1,1,0,0,,\r\n");
  EXPECT_EQ(log.err, "2 passes written to standard output\n");
  // A gap of 45 minutes allowed: one pass.
  const testing::ProgramResult wide =
      testing::Decode({"--passes", dir.File("wide.csv"), "--pass-gap", "45", dir.File("a.txt")});
  ASSERT_EQ(wide.exitCode, 0) << wide.err;
  EXPECT_EQ(testing::ReadFile(dir.File("wide.csv")),
            header + "1,,2026-12-01T10:00:00Z,2026-12-01T10:40:00Z,2400,4,4,0,2,,\r\n");
  EXPECT_EQ(wide.out, "1 pass written to " + dir.File("wide.csv") + "\n");

  // No receive time in the lines: by BusTime (the frames' BusTimes are random).
  testing::WriteFile(dir.File("untimed.txt"), frames[0] + "\n");
  const testing::ProgramResult untimed =
      testing::Decode({"--passes", "-", dir.File("untimed.txt")});
  ASSERT_EQ(untimed.exitCode, 0) << untimed.err;
  EXPECT_EQ(untimed.out, header + "1,,,,0,1,1,0,0,,\r\n");
  EXPECT_NE(untimed.err.find("no frame has a receive time; passes found by BusTime"),
            std::string::npos);

  // Usage mistakes: exit 2, nothing written.
  const std::vector<std::vector<std::string>> mistakes = {
      {"--passes", "-", "--csv", dir.File("x.csv"), dir.File("a.txt")},
      {"--passes", "-", "--report", dir.File("x.tlm"), dir.File("a.txt")},
      {"--passes", "-", "--archive", dir.File("m.sqlite"), dir.File("a.txt")},
      {"--passes", "-", "--pass-gap", "0", dir.File("a.txt")},
      {"--passes", "-", "--pass-gap", "ten", dir.File("a.txt")},
      {"--pass-gap", "10", "--no-report", dir.File("a.txt")},
      {"--passes", "-", "--since", "2026-12-01", dir.File("a.txt")},
      {"--passes", "-", "--limits", "l.toml", "--violations", "-", dir.File("a.txt")},
      {"--passes", "-", "--limits", "l.toml", "--fail-on", "red", dir.File("a.txt")},
      {"--passes"},
  };
  for (const auto& args : mistakes) {
    const testing::ProgramResult r = testing::Decode(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args) << r.err;
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace kestrovan
