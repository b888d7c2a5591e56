// kestrovan-decode --limits: the exit codes, the violations file against a
// plain re-implementation on random frames and limits, the CSV's limits
// column, the lines of a followed log, an archive given as LOG.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>

#include "cli/decode_program.h"
#include "decoder/column_names.h"
#include "decoder/frame.h"
#include "report/number_format.h"
#include "support/background_program.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kSampleLog = KESTROVAN_EXAMPLES "/ground-station-log.txt";
const std::string kSampleLimits = KESTROVAN_EXAMPLES "/limits.toml";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each case runs the decoder once and pins its exit code and the start of standard error. In these
// cases, exit 2 comes with a refused command line or an unusable limits file, 1 with a file that
// cannot be read, 0 with a checked run, and 3 when --fail-on finds an episode of its level.
TEST(Limits, ExitCodes) {
  TempDir dir;
  WriteFile(dir.File("bad.toml"), "[battery_voltage]\nred = [8.6, 6.0]\n");
  // Only a yellow high bound on the median temperature; the later cases count 4 yellow episodes
  // for it in the sample.
  WriteFile(dir.File("yellow.toml"), "[median_crd_temp]\nyellow_high = 24.6\n");
  const std::string out = dir.File("v.csv");
  // Never created in advance: after the loop its absence shows that no case, including the one
  // that names it with --archive, made the archive.
  const std::string archive = dir.File("m.sqlite");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errStart;  // how standard error begins
  };
  const Case cases[] = {
      {{"--limits", dir.File("bad.toml"), "--no-report", kSampleLog},
       2,
       dir.File("bad.toml") +
           ":2:7: red of battery_voltage: its low bound is above its high one\n"},
      {{"--limits", dir.File("missing.toml"), "--no-report", kSampleLog},
       1,
       "kestrovan-decode: cannot read limits " + dir.File("missing.toml") +
           ": No such file or directory\n"},
      {{"--violations", out, "--no-report", kSampleLog},
       2,
       "kestrovan-decode: --violations lists what --limits FILE finds"},
      {{"--fail-on", "red", "--no-report", kSampleLog},
       2,
       "kestrovan-decode: --fail-on needs the limits of --limits FILE"},
      {{"--limits", kSampleLimits, "--fail-on", "orange", "--no-report", kSampleLog},
       2,
       "kestrovan-decode: --fail-on takes yellow or red, not orange"},
      {{"--limits", kSampleLimits, "--violations", "-", "--csv", "-", "--no-report", kSampleLog},
       2,
       "kestrovan-decode: only one of the report, the CSV and the violations"},
      {{"--limits", kSampleLimits, "--violations", out, "--csv", out, "--no-report", kSampleLog},
       2,
       "kestrovan-decode: the violations and the CSV cannot both be written to " + out},
      {{"--limits", kSampleLimits, "--archive", archive, "--no-report", kSampleLog, kSampleLog},
       2,
       "kestrovan-decode: --limits checks one log at a time"},
      {{"--limits", kSampleLimits, "--no-report", kSampleLog},
       0,
       "limits: 1 red and 7 yellow episodes in 2 channels\n"},
      {{"--limits", kSampleLimits, "--fail-on", "red", "--no-report", kSampleLog},
       3,
       "limits: 1 red"},
      {{"--limits", dir.File("yellow.toml"), "--fail-on", "red", "--no-report", kSampleLog},
       0,
       "limits: 4 yellow episodes in 1 channel\n"},
      {{"--limits", dir.File("yellow.toml"), "--fail-on=yellow", "--no-report", kSampleLog},
       3,
       "limits: 4 yellow"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the second argument, which here is either a limits path or an option's
    // value.
    SCOPED_TRACE(c.args[1]);
    const testing::ProgramResult r = Decode(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Only the prefix is pinned, so several cases give just the opening words of a longer message.
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
  }
  // Refused before anything is written: no archive is made.
  EXPECT_FALSE(std::filesystem::exists(archive));
}

// An archive is made first, then a run asks for the violations to be written to that same path.
TEST(Limits, TheViolationsAreNeverWrittenOverTheArchive) {
  TempDir dir;
  const std::string archive = dir.File("mission.sqlite");
  ASSERT_EQ(Decode({"--archive", archive, "--no-report", kSampleLog}).exitCode, 0);
  // The archive's bytes before the refused run; equality at the end shows the refusal left it
  // untouched.
  const std::string before = ReadFile(archive);
  const testing::ProgramResult r = Decode({"--archive", archive, "--limits", kSampleLimits,
                                           "--violations", archive, "--no-report", kSampleLog});
  // Exit 1 here, while a clash between the violations and the CSV on one path gives 2 in the
  // ExitCodes test.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write " + archive + ": it is the archive given to --archive"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(archive), before);
}

TEST(Limits, ABadLimitsFileWritesNothing) {
  TempDir dir;
  WriteFile(dir.File("bad.toml"), "[battery_voltage\n");
  // The log is copied into the temporary directory so that a report written beside it, checked
  // below as log.txt.tlm, would land there.
  WriteFile(dir.File("log.txt"), ReadFile(kSampleLog));
  const testing::ProgramResult r =
      Decode({"--limits", dir.File("bad.toml"), "--csv", dir.File("out.csv"), dir.File("log.txt")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.starts_with(dir.File("bad.toml") + ":1:")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt.tlm")));
}

// The same log is decoded twice, without and with limits, and the two outputs are compared.
TEST(Limits, SampleLimitsGiveTheirEpisodesAndLeaveTheReportAlone) {
  TempDir dir;
  WriteFile(dir.File("log.txt"), ReadFile(kSampleLog));
  // The baseline run writes the report and the CSV with no limits at all.
  ASSERT_EQ(Decode({"--report", dir.File("plain.tlm"), "--csv", dir.File("plain.csv"),
                    dir.File("log.txt")})
                .exitCode,
            0);
  const testing::ProgramResult r =
      Decode({"--limits", kSampleLimits, "--violations", dir.File("v.csv"), "--report",
              dir.File("checked.tlm"), "--csv", dir.File("checked.csv"), dir.File("log.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Checking limits must not change a byte of the report.
  EXPECT_EQ(ReadFile(dir.File("checked.tlm")), ReadFile(dir.File("plain.tlm")));
  const std::vector<std::string> v = Lines(ReadFile(dir.File("v.csv")));
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v[0],
            "Channel,Level,Side,First frame,Last frame,Frames,First BusTime,Last BusTime,"
            "First received (UTC),Last received (UTC),Worst value,Limit");
  // The battery's climb: yellow at 84, red at 88, yellow again at 92.
  EXPECT_NE(std::find_if(v.begin(), v.end(),
                         [](const std::string& row) {
                           // One frame, 88 to 88, whose worst value is 8.17 against the red high
                           // limit of 8.15.
                           return row.starts_with("battery_voltage,red,high,88,88,1,") &&
                                  row.ends_with(",8.17,8.15");
                         }),
            v.end());
  // Every CSV row is the plain one with the limits column after it.
  const std::vector<std::string> plain = Lines(ReadFile(dir.File("plain.csv")));
  // Both CSVs are split by Lines, so their CRLF endings do not matter.
  const std::vector<std::string> checked = Lines(ReadFile(dir.File("checked.csv")));
  // Limits add a column, never a row.
  ASSERT_EQ(plain.size(), checked.size());
  EXPECT_EQ(checked[0], plain[0] + ",Limits");
  EXPECT_EQ(checked[1], plain[1] + ",within");
  // With the header at index 0, index 88 lines up with frame 88 of the violations row above.
  EXPECT_EQ(checked[88], plain[88] + ",red: Battery Voltage red high");
  EXPECT_EQ(checked[84], plain[84] + ",yellow: Battery Voltage yellow high");
}

// --- the property test ---------------------------------------------------

struct RandomLimits {
  // The limits file's text: one table per checked channel, each followed by a blank line.
  std::string toml;
  // Per channel: none (checked false), or the ranges and persistence.
  struct Channel {
    // An unchecked channel is skipped both when drawing and in PlainEpisodes.
    bool checked = false;
    // NaN stands for a bound that is not set. Every comparison with NaN is false, so such a bound
    // never raises an episode in PlainEpisodes.
    double redLow = NAN, redHigh = NAN, yellowLow = NAN, yellowHigh = NAN;
    // The two allowed values. When this is filled, the four bounds stay NaN.
    std::vector<double> expected;
    // A run counts only once it reaches this many frames; drawn from 1 to 3.
    int persistence = 1;
  };
  // Indexed by channel number, from 0 to kChannelCount - 1.
  std::array<Channel, kChannelCount> channels;
};

// The shortest text that reads back as the same double: the limits must be
// exactly the values drawn, which stand on the frames' own values.
std::string Number(double v) {
  // TOML reads nan as a float, so an unset bound can still take its place in an array such as red
  // = [nan, 8.1].
  if (std::isnan(v)) return "nan";
  char text[32];
  // to_chars without a precision writes the shortest text that round-trips, so the file holds
  // exactly the value drawn. The returned ptr marks where that text ends.
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Limits drawn around the values the frames hold, so that every level and
// side turns up.
RandomLimits DrawLimits(std::mt19937& random, const std::vector<FrameRecord>& frames) {
  RandomLimits limits;
  const auto& names = ChannelColumnNames();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // About one channel in three is left unchecked.
    if (random() % 3 == 0) continue;
    std::vector<double> values;
    for (const FrameRecord& f : frames) {
      // Only frames that carry the channel give values; the others hold 0 for it.
      if (f.Carries(channel)) values.push_back(f.Values[static_cast<std::size_t>(channel)]);
    }
    // A channel that no frame carries stays unchecked.
    if (values.empty()) continue;
    std::sort(values.begin(), values.end());
    // The value at an integer percentile of the sorted list. For example, with 201 values and
    // percent 50, it picks index 200 * 50 / 100 = 100.
    auto at = [&](unsigned percent) { return values[(values.size() - 1) * percent / 100]; };
    RandomLimits::Channel& c = limits.channels[static_cast<std::size_t>(channel)];
    c.checked = true;
    // The table is named either by column name or by channel number, so both spellings are read by
    // the program.
    std::string table =
        "[" + (random() % 2 ? names[static_cast<std::size_t>(channel)] : std::to_string(channel)) +
        "]\n";
    // One checked channel in four gets an expected pair, drawn from the frames' own values; the
    // two may be equal.
    if (random() % 4 == 0) {
      c.expected = {at(random() % 100), at(random() % 100)};
      table += "expected = [" + Number(c.expected[0]) + ", " + Number(c.expected[1]) + "]\n";
    } else {
      // The bands 0–9, 10–29, 70–89 and 90–99 on the sorted values keep redLow ≤ yellowLow ≤
      // yellowHigh ≤ redHigh.
      c.redLow = at(random() % 10);
      c.yellowLow = at(10 + random() % 20);
      c.yellowHigh = at(70 + random() % 20);
      c.redHigh = at(90 + random() % 10);
      // The red low or the yellow high is dropped one time in four each, and is written as nan.
      if (random() % 4 == 0) c.redLow = NAN;
      if (random() % 4 == 0) c.yellowHigh = NAN;
      table += "red = [" + Number(c.redLow) + ", " + Number(c.redHigh) + "]\n";
      // Half the time both yellow bounds go in the array form. Otherwise they go as separate keys,
      // and yellow_high is left out when it is unset.
      if (random() % 2) {
        table += "yellow = [" + Number(c.yellowLow) + ", " + Number(c.yellowHigh) + "]\n";
      } else {
        table += "yellow_low = " + Number(c.yellowLow) + "\n";
        if (!std::isnan(c.yellowHigh)) table += "yellow_high = " + Number(c.yellowHigh) + "\n";
      }
    }
    // Persistence is written for every checked channel, including the ones with an expected pair.
    c.persistence = 1 + static_cast<int>(random() % 3);
    table += "persistence = " + std::to_string(c.persistence) + "\n";
    limits.toml += table + "\n";
  }
  return limits;
}

// The episodes as rows, worked out plainly: each channel on its own, frame
// by frame.
std::vector<std::string> PlainEpisodes(const RandomLimits& limits,
                                       const std::vector<FrameRecord>& frames) {
  // One CSV row per run, in the violations file's column order, with the header left out.
  std::vector<std::string> rows;
  const auto& names = ChannelColumnNames();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const RandomLimits::Channel& c = limits.channels[static_cast<std::size_t>(channel)];
    if (!c.checked) continue;
    // One run of frames at the same level and side. frames holds 0-based indexes, and limit stays
    // NaN for an unexpected value.
    struct Run {
      std::string level, side;
      std::vector<std::size_t> frames;
      double worst = 0, limit = NAN;
    };
    std::vector<Run> runs;
    Run current;
    // Closes the current run, keeping it only if it has at least persistence frames, then starts
    // an empty one. For example, with persistence 3, a run of two red frames is dropped.
    auto end = [&] {
      if (!current.frames.empty() &&
          current.frames.size() >= static_cast<std::size_t>(c.persistence)) {
        runs.push_back(current);
      }
      current = Run{};
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // A frame that does not carry the channel neither extends nor breaks a run.
      if (!frames[i].Carries(channel)) continue;
      const double v = frames[i].Values[static_cast<std::size_t>(channel)];
      std::string level, side;
      double limit = NAN;
      // The expected pair is checked first. A value that matches falls through to the range
      // checks, where the NaN bounds leave it within.
      if (!c.expected.empty() && v != c.expected[0] && v != c.expected[1]) {
        level = "red", side = "unexpected";
      } else if (v > c.redHigh) {
        level = "red", side = "high", limit = c.redHigh;
      } else if (v < c.redLow) {
        level = "red", side = "low", limit = c.redLow;
      } else if (v > c.yellowHigh) {
        level = "yellow", side = "high", limit = c.yellowHigh;
      } else if (v < c.yellowLow) {
        level = "yellow", side = "low", limit = c.yellowLow;
      }
      // Any change of level or side closes the run, including a move back to within, where level
      // is empty.
      if (level != current.level || side != current.side) end();
      if (level.empty()) continue;
      if (current.frames.empty()) {
        // The first frame of a run fixes its level, side and limit, and starts the worst value.
        current.level = level, current.side = side, current.limit = limit, current.worst = v;
      }
      // The worst value is the highest for a high run and the lowest for a low run. An unexpected
      // run keeps its first value.
      if ((side == "high" && v > current.worst) || (side == "low" && v < current.worst)) {
        current.worst = v;
      }
      current.frames.push_back(i);
    }
    // Closes a run still open after the last frame.
    end();
    for (const Run& run : runs) {
      const FrameRecord& first = frames[run.frames.front()];
      const FrameRecord& last = frames[run.frames.back()];
      // Frame numbers become 1-based. The two received-time cells are left empty, and the limit
      // cell is empty for an unexpected run.
      rows.push_back(names[static_cast<std::size_t>(channel)] + "," + run.level + "," + run.side +
                     "," + std::to_string(run.frames.front() + 1) + "," +
                     std::to_string(run.frames.back() + 1) + "," +
                     std::to_string(run.frames.size()) + "," + std::to_string(first.BusTime) + "," +
                     std::to_string(last.BusTime) + ",,," + FormatGeneral(run.worst) + "," +
                     (std::isnan(run.limit) ? "" : FormatGeneral(run.limit)));
    }
  }
  return rows;
}

TEST(Limits, ViolationsMatchAPlainReckoningOnRandomFramesAndLimits) {
  TempDir dir;
  // Twelve fixed seeds make every failure reproducible with the seed shown by SCOPED_TRACE.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<FrameRecord> frames;
    std::string log;
    // Few distinct values per channel, so runs and expected values happen.
    const int frameCount = 200 + static_cast<int>(random() % 300);
    for (int i = 0; i < frameCount; ++i) {
      testing::RawFrame raw = testing::RandomRawFrame(random);
      // Only 40 raw values for h2.
      raw.h2 = static_cast<std::uint16_t>(600 + random() % 40);
      // Only 4 raw values for s.
      raw.s = static_cast<std::uint8_t>(random() % 4);
      // The median climbs in steps of 10 every 7 frames and wraps after 20 steps, with a jitter of
      // 0 to 2. This gives rising and falling runs.
      raw.median = static_cast<std::uint16_t>(500 + (i / 7) % 20 * 10 + random() % 3);
      // The cast keeps the low byte of i, so the slot follows i modulo 4.
      if (random() % 3 == 0) raw.wellNumber = static_cast<std::uint8_t>(i);  // runs of one slot
      const std::string line = testing::EncodeFrame(raw);
      log += "10:00:00 RX> " + line + "\n";
      // The reference decodes the very line the program reads, so both judge the same values.
      frames.push_back(DecodeFrame(line));
    }
    // The limits are drawn after the frames, because they are percentiles of the frames' values.
    const RandomLimits limits = DrawLimits(random, frames);
    WriteFile(dir.File("log.txt"), log);
    WriteFile(dir.File("limits.toml"), limits.toml);
    const testing::ProgramResult r =
        Decode({"--limits", dir.File("limits.toml"), "--violations", dir.File("v.csv"),
                "--no-report", dir.File("log.txt")});
    // The limits text goes with the failure, so the case can be rerun by hand.
    ASSERT_EQ(r.exitCode, 0) << r.err << limits.toml;
    std::vector<std::string> rows = Lines(ReadFile(dir.File("v.csv")));
    ASSERT_FALSE(rows.empty());
    // Drops the header row.
    rows.erase(rows.begin());
    std::vector<std::string> expected = PlainEpisodes(limits, frames);
    // Rows come as the episodes close; the plain reckoning goes channel by channel.
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << limits.toml;
    // Every seed must yield at least one episode, so the comparison is never between two empty
    // lists.
    EXPECT_GT(expected.size(), 0u);
  }
}

// --- following and archives ---------------------------------------------------

// Waits up to 10 s for `done`.
bool Eventually(const std::function<bool()>& done) {
  // 200 polls of 50 ms give the 10 s. The final done() after the loop still catches a condition
  // that came true during the last sleep.
  for (int i = 0; i < 200 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string BatteryLine(std::uint32_t n, std::uint16_t h2) {
  testing::RawFrame raw;
  // Frame n has BusTime 10n, which the expected rows below show as 30, 40, 60 and 70.
  raw.busTime = n * 10;
  raw.wellNumber = static_cast<std::uint8_t>(n * 4);  // slot 0: the battery in every frame
  // The raw h2 sets the battery voltage. Per the comments at the callers, 640 gives 7.47 V, 745
  // gives 8.70 V and 760 gives 8.87 V.
  raw.h2 = h2;
  return "10:00:00 RX> " + testing::EncodeFrame(raw) + "\n";
}

TEST(Limits, AFollowedLogSaysEachEpisodeAsItOpensAndWritesItsRowWhenItCloses) {
  TempDir dir;
  const std::string log = dir.File("live.txt");
  // A red range of 6 to 8.6 V on the battery alone.
  WriteFile(dir.File("limits.toml"), "[battery_voltage]\nred = [6, 8.6]\n");
  // Two frames within limits before the follower starts.
  WriteFile(log, BatteryLine(1, 640) + BatteryLine(2, 640));  // 7.47 V
  testing::Launch launch;
  launch.args = {
      "--follow",    "--limits", dir.File("limits.toml"), "--violations", dir.File("v.csv"),
      "--no-report", log};
  testing::BackgroundProgram decoder(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // Gives the follower time to start before the log grows.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    // The scope closes the stream, flushing the appended lines before the wait.
    std::ofstream out(log, std::ios::app);
    out << BatteryLine(3, 745) << BatteryLine(4, 760);  // 8.70 V, 8.87 V
  }
  // The opening of the episode is announced on standard error at its first frame, with the value
  // and the bound crossed.
  EXPECT_TRUE(Eventually([&] {
    return decoder.Err().find("frame 3: Battery Voltage 8.70 V red high (above 8.6)\n") !=
           std::string::npos;
  })) << decoder.Err();
  {
    std::ofstream out(log, std::ios::app);
    // Frame 5 is back in range. It closes the episode of frames 3 and 4, and only then is its row
    // written.
    out << BatteryLine(5, 640);
  }
  EXPECT_TRUE(Eventually([&] {
    // Frames 3 to 4, two frames, BusTime 30 to 40, worst 8.872 against 8.6. The row ends in CRLF.
    return ReadFile(dir.File("v.csv"))
               .find("battery_voltage,red,high,3,4,2,30,40,,,8.872,8.6\r\n") != std::string::npos;
  })) << ReadFile(dir.File("v.csv"));
  {
    std::ofstream out(log, std::ios::app);
    out << BatteryLine(6, 745);  // opens again, still open when the run ends
  }
  EXPECT_TRUE(Eventually([&] { return decoder.Err().find("frame 6:") != std::string::npos; }));
  // On SIGTERM the run ends with exit 0, and the episode still open at frame 6 is written as
  // frames 6 to 6.
  EXPECT_EQ(decoder.Stop(SIGTERM), 0) << decoder.Err();
  EXPECT_NE(ReadFile(dir.File("v.csv")).find("battery_voltage,red,high,6,6,1,60,60,"),
            std::string::npos);
  // The summary counts both red episodes, the closed one and the one cut off by the stop.
  EXPECT_NE(decoder.Err().find("limits: 2 red episodes in 1 channel\n"), std::string::npos);
}

// --fail-on asks for an episode of its level or worse: a red one fails
// --fail-on yellow, a yellow one does not fail --fail-on red.
TEST(Limits, FailOnCountsItsLevelOrWorse) {
  TempDir dir;
  struct Limits {
    const char* name;
    const char* toml;
  };
  // The sample's battery climbs to 8.17 V (frame 88); its median temperature
  // passes 24.6 C four times.
  const Limits files[] = {
      {"neither", "[battery_voltage]\nred = [6, 9]\n"},
      {"yellow", "[median_crd_temp]\nyellow_high = 24.6\n"},
      {"red", "[battery_voltage]\nred_high = 8.15\n"},
      {"both", "[battery_voltage]\nred_high = 8.15\nyellow_high = 8.0\n"},
  };
  struct Case {
    const char* limits;
    const char* failOn;
    int exitCode;
  };
  // Of the eight cases, only a yellow-only file under --fail-on red exits 0 while having episodes.
  const Case cases[] = {
      {"neither", "yellow", 0}, {"neither", "red", 0}, {"yellow", "yellow", 3},
      {"yellow", "red", 0},     {"red", "yellow", 3},  {"red", "red", 3},
      {"both", "yellow", 3},    {"both", "red", 3},
  };
  for (const Limits& f : files) WriteFile(dir.File(std::string(f.name) + ".toml"), f.toml);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.limits) + " --fail-on " + c.failOn);
    // Standard error and output are not checked here: only the exit code.
    const testing::ProgramResult r = Decode({"--limits", dir.File(std::string(c.limits) + ".toml"),
                                             "--fail-on", c.failOn, "--no-report", kSampleLog});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  }
}

// A frame cut short, or garbled, reads its missing digits as zeros: a noise
// line would page the team every night. It is not judged: no episode, no
// failing exit, "not judged" in the CSV's limits cell and the pass table's
// worst level left alone; the summary says how many.
TEST(Limits, FramesNotWholeRaiseNoAlarm) {
  TempDir dir;
  const std::string log = dir.File("noisy.txt");
  // Two frames: one that is not hex, and one with 28 digits where a whole frame has 50.
  WriteFile(log,
            "# 2009-05-30\n"
            "10:00:00 RX> kestrovan.org ZZZZ\n"
            "10:00:05 RX> kestrovan.org 965C12B601A7034B4A5A16011000\n");
  WriteFile(dir.File("limits.toml"),
            "[battery_voltage]\nred = [6, 8.6]\n[bus_pow_port_stat]\nexpected = [31]\n");
  const testing::ProgramResult r =
      Decode({"--limits", dir.File("limits.toml"), "--fail-on", "yellow", "--violations", "-",
              "--csv", dir.File("out.csv"), "--no-report", log});
  // Exit 0 even with --fail-on yellow, because neither frame is judged.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Written to standard output, the violations file holds only its header.
  EXPECT_EQ(r.out,
            "Channel,Level,Side,First frame,Last frame,Frames,First BusTime,Last BusTime,"
            "First received (UTC),Last received (UTC),Worst value,Limit\r\n");
  EXPECT_NE(r.err.find("limits: every value within limits; 2 frames not whole, not judged\n"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> csv = Lines(ReadFile(dir.File("out.csv")));
  // The header and one row per frame.
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_TRUE(csv[1].ends_with(",no,not judged")) << csv[1];
  EXPECT_TRUE(csv[2].ends_with(",no,not judged")) << csv[2];
  // A second run writes the pass table to standard output instead of the violations.
  const testing::ProgramResult passes =
      Decode({"--limits", dir.File("limits.toml"), "--passes", "-", log});
  ASSERT_EQ(passes.exitCode, 0) << passes.err;
  const std::vector<std::string> rows = Lines(passes.out);
  // The header and one pass row.
  ASSERT_EQ(rows.size(), 2u) << passes.out;
  EXPECT_TRUE(rows[1].ends_with(",within")) << rows[1];
}

// When a followed log is replaced, the episodes open at its end close with
// its last frame: their rows do not run on into the new log.
TEST(Limits, AReplacedLogClosesItsEpisodes) {
  TempDir dir;
  const std::string log = dir.File("live.txt");
  WriteFile(dir.File("limits.toml"), "[battery_voltage]\nred = [6, 8.6]\n");
  // Frames 2 and 3 are red high.
  WriteFile(log, BatteryLine(1, 640) + BatteryLine(2, 745) + BatteryLine(3, 760));
  testing::Launch launch;
  launch.args = {"--follow",    "--limits", dir.File("limits.toml"), "--violations", "-",
                 "--no-report", log};
  testing::BackgroundProgram decoder(KESTROVAN_DECODE_PROGRAM, dir, launch);
  // Waits until the episode opened at frame 2 has been announced, so that the episode is open when
  // the file is replaced.
  EXPECT_TRUE(Eventually([&] { return decoder.Err().find("frame 2:") != std::string::npos; }))
      << decoder.Err();
  // A new pass under the same name, red from its first frame.
  WriteFile(dir.File("next.txt"), BatteryLine(7, 750) + BatteryLine(8, 640));
  // The rename puts a new file under the followed name; its frames are numbered from 1 again.
  std::filesystem::rename(dir.File("next.txt"), log);
  EXPECT_TRUE(Eventually([&] {
    // The new log's episode: frame 1 only, BusTime 70, closed by frame 8, which is within.
    return decoder.Out().find("battery_voltage,red,high,1,1,1,70,70,") != std::string::npos;
  })) << decoder.Out();
  EXPECT_EQ(decoder.Stop(SIGTERM), 0) << decoder.Err();
  const std::vector<std::string> rows = Lines(decoder.Out());
  // The header and two rows. The old episode ends at frame 3 and is not joined to frame 1 of the
  // new log.
  ASSERT_EQ(rows.size(), 3u) << decoder.Out();
  EXPECT_TRUE(rows[1].starts_with("battery_voltage,red,high,2,3,2,20,30,")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("battery_voltage,red,high,1,1,1,70,70,")) << rows[2];
}

// A limits file that cannot be used refuses the run before the archive is
// opened: no archive is made.
TEST(Limits, ABadLimitsFileRefusesBeforeTheArchiveIsMade) {
  TempDir dir;
  WriteFile(dir.File("bad.toml"), "[battery_voltage]\nred = [8.6, 6.0]\n");
  const testing::ProgramResult r = Decode({"--archive", dir.File("mission.sqlite"), "--limits",
                                           dir.File("bad.toml"), "--no-report", kSampleLog});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.starts_with(dir.File("bad.toml") + ":2:7:")) << r.err;
  // Nothing reaches standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("mission.sqlite")));
}

TEST(Limits, AnArchiveGivenAsLogIsCheckedAsItsLog) {
  TempDir dir;
  const std::string archive = dir.File("mission.sqlite");
  // The archive is built from the sample log first.
  ASSERT_EQ(Decode({"--archive", archive, "--no-report", kSampleLog}).exitCode, 0);
  const testing::ProgramResult r =
      Decode({"--limits", kSampleLimits, "--violations", "-", "--no-report", archive});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(rows[0].starts_with("Channel,Level,"));
  // The history says when: each episode's first and last receive time.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> cells;
    std::istringstream row(rows[i]);
    // A plain split on commas; getting 12 cells also shows that no cell holds a comma.
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 12u) << rows[i];
    // Unlike a plain log given to the property test, these cells are filled: each begins with the
    // archive's day and ends in Z.
    EXPECT_TRUE(cells[8].starts_with("2009-05-30T") && cells[8].ends_with("Z")) << rows[i];
    EXPECT_TRUE(cells[9].starts_with("2009-05-30T") && cells[9].ends_with("Z")) << rows[i];
  }
  EXPECT_NE(r.err.find("limits: "), std::string::npos);
  // The sample limits find episodes in the archived log, as they do in the log itself.
  EXPECT_EQ(r.err.find("every value within limits"), std::string::npos);
}

}  // namespace
}  // namespace kestrovan
