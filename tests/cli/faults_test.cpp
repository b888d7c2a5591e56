// kestrovan-decode meeting the faults of real machines: a full disk, signals
// at any moment, a log written over while it is followed, a reader that
// stalls or goes away. After each, the outputs equal a fresh decode of the
// log as it then is, or the user was told and the previous output is intact.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "cli/decode_program.h"
#include "report/csv.h"
#include "report/tlm_report.h"
#include "support/background_program.h"
#include "support/frame_encoder.h"
#include "support/synthetic_log.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using namespace std::chrono_literals;
using testing::BackgroundProgram;
using testing::Launch;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A line's frame as the decoder reads it: from the marker on.
FrameRecord FrameOf(std::uint32_t n) {
  const std::string line = testing::CountingFrameLine(n);
  return DecodeFrame(line.substr(line.find("kestrovan.org")));
}

std::string Lines(std::uint32_t first, std::uint32_t count) {
  std::string log = "# AOS\r\n";
  for (std::uint32_t n = first; n < first + count; ++n)
    log += testing::CountingFrameLine(n) + "\r\n";
  return log;
}

void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

BackgroundProgram StartDecoder(const TempDir& dir, Launch launch) {
  return BackgroundProgram(KESTROVAN_DECODE_PROGRAM, dir, launch);
}

struct Outputs {
  std::string report, csv;
  bool operator==(const Outputs&) const = default;
};

Outputs Read(const std::string& report, const std::string& csv) {
  return {ReadFile(report), ReadFile(csv)};
}

// What a fresh decode of the log as it now stands writes.
Outputs FreshDecode(const std::string& log) {
  TempDir fresh;
  std::filesystem::copy_file(log, fresh.File("log.txt"));
  const testing::ProgramResult r = testing::Decode(
      {"--report", fresh.File("r.tlm"), "--csv", fresh.File("c.csv"), fresh.File("log.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return Read(fresh.File("r.tlm"), fresh.File("c.csv"));
}

bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// The names in a folder, hidden ones (a temporary file) included.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run without --follow that fails or is stopped leaves the outputs of the
// last good run as they were, and no file of its own; one that ends well
// leaves a fresh decode.
TEST(DecoderFaults, AFailedOrInterruptedRunLeavesThePreviousOutputs) {
  struct Fault {
    const char* what;
    rlim_t fileSizeLimit;
    int signal;  // sent at a random moment of the run, or 0
    bool csvToStandardOutput = false;
    const char* told;  // what standard error says when the run fails
  };
  const Fault faults[] = {
      {"a full disk", 1 << 20, 0, false, "File too large; "},
      {"SIGINT", RLIM_INFINITY, SIGINT, false, "interrupted"},
      {"SIGTERM", RLIM_INFINITY, SIGTERM, false, "interrupted"},
      {"SIGKILL", RLIM_INFINITY, SIGKILL, false, ""},
      {"SIGTERM while the CSV goes to a pipe", RLIM_INFINITY, SIGTERM, true, "interrupted"},
  };
  TempDir logs;
  const std::string log = logs.File("pass.txt");
  testing::WriteSyntheticLog(log, 300000);
  std::mt19937 random(7);
  for (const Fault& fault : faults) {
    for (int attempt = 0; attempt < (fault.signal != 0 ? 3 : 1); ++attempt) {
      SCOPED_TRACE(std::string(fault.what) + " attempt " + std::to_string(attempt));
      TempDir dir;
      const std::string report = dir.File("pass.tlm"), csv = dir.File("pass.csv");
      WriteFile(report, ReportHeader() + "the last good run\r\n");
      WriteFile(csv, "the last good run\r\n");
      chmod(report.c_str(), 0640);
      const auto before = Names(dir);
      int pipeEnds[2] = {-1, -1};
      Launch launch;
      launch.args = {"--report", report, "--csv", fault.csvToStandardOutput ? "-" : csv, log};
      launch.fileSizeLimit = fault.fileSizeLimit;
      if (fault.csvToStandardOutput) {
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        launch.stdoutFd = pipeEnds[1];
      }
      BackgroundProgram decoder = StartDecoder(dir, launch);
      if (pipeEnds[1] >= 0) close(pipeEnds[1]);
      if (fault.signal != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
        decoder.Signal(fault.signal);
      }
      // A reader that keeps up: the pipe never fills (it is read to its end).
      std::string piped;
      if (pipeEnds[0] >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) piped.append(buffer, n);
        close(pipeEnds[0]);
      }
      const std::optional<int> code =
          decoder.EndsWithin(120s);  // a bound against a hang, not a timing
      ASSERT_TRUE(code.has_value());
      if (*code == 0) {
        const Outputs fresh = FreshDecode(log);
        EXPECT_EQ(ReadFile(report), fresh.report);
        if (!fault.csvToStandardOutput) {
          EXPECT_EQ(ReadFile(csv), fresh.csv);
        }
      } else if (fault.signal == SIGKILL) {
        // A kill cannot be answered: it may land after an output was put in
        // place. Each output is then the last good one or the whole new one,
        // never a part of either.
        const Outputs fresh = FreshDecode(log);
        const std::string reportNow = ReadFile(report), csvNow = ReadFile(csv);
        EXPECT_TRUE(reportNow == ReportHeader() + "the last good run\r\n" ||
                    reportNow == fresh.report);
        EXPECT_TRUE(csvNow == "the last good run\r\n" || csvNow == fresh.csv);
      } else {
        EXPECT_EQ(ReadFile(report), ReportHeader() + "the last good run\r\n");
        EXPECT_EQ(ReadFile(csv), "the last good run\r\n");
        EXPECT_EQ(std::filesystem::status(report).permissions(), std::filesystem::perms(0640));
        // A signal that comes before the program has set up its answer (a
        // slow start under a sanitizer) ends it before any file is written.
        const bool diedBeforeItsRun = fault.signal != 0 && *code == 128 + fault.signal;
        if (fault.signal != SIGKILL && !diedBeforeItsRun) {
          EXPECT_NE(decoder.Err().find(fault.told), std::string::npos) << decoder.Err();
          EXPECT_NE(decoder.Err().find(report + " was left as it was"), std::string::npos)
              << decoder.Err();
        }
        if (fault.signal != SIGKILL) {
          // Nothing beside the outputs: no temporary file left. The test's
          // own capture files are left out, since a signal that lands between
          // the fork and their opening ends the child before they exist.
          std::vector<std::string> names = Names(dir);
          std::erase_if(names,
                        [](const std::string& name) { return name.starts_with("background."); });
          EXPECT_EQ(names, (std::vector<std::string>{"pass.csv", "pass.tlm"}));
        }
      }
    }
  }
}

TEST(DecoderFaults, ALogThatShrinksWhileItIsReadFailsTheRun) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  testing::WriteSyntheticLog(log, 300000);
  std::filesystem::copy_file(log, dir.File("whole.txt"));
  const Outputs whole = FreshDecode(dir.File("whole.txt"));
  const std::string report = dir.File("pass.tlm");
  WriteFile(report, ReportHeader() + "the last good run\r\n");
  Launch launch;
  launch.args = {"--report", report, log};
  BackgroundProgram decoder = StartDecoder(dir, launch);
  std::this_thread::sleep_for(100ms);
  std::filesystem::resize_file(log, 1000);                   // a logger starting its file again
  const std::optional<int> code = decoder.EndsWithin(120s);  // a bound against a hang, not a timing
  ASSERT_TRUE(code.has_value());
  if (*code == 0) {
    // The run was over before the cut, or (on a slow start) began after it
    // and read the log as it now stands.
    const std::string written = ReadFile(report);
    EXPECT_TRUE(written == whole.report || written == FreshDecode(log).report);
  } else {
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(decoder.Err(), "kestrovan-decode: " + log +
                                 " shrank while it was read; its end may be cut\n"
                                 "kestrovan-decode: " +
                                 report + " was left as it was\n");
    EXPECT_EQ(ReadFile(report), ReportHeader() + "the last good run\r\n");
  }
}

TEST(DecoderFaults, SignalsEndARunAtOnceEvenWhenTheReaderOfItsOutputStalls) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  testing::WriteSyntheticLog(log, 300000);
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "following" : "one run");
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    Launch launch;
    launch.args = {"--no-report", "--csv", "-", log};
    if (follow) launch.args.insert(launch.args.begin(), "--follow");
    launch.stdoutFd = pipeEnds[1];
    BackgroundProgram decoder = StartDecoder(dir, launch);
    close(pipeEnds[1]);
    // Nobody reads: the pipe fills and every write waits.
    std::this_thread::sleep_for(300ms);
    decoder.Signal(SIGTERM);
    const std::optional<int> code = decoder.EndsWithin(5s);
    close(pipeEnds[0]);
    EXPECT_TRUE(code.has_value()) << "still running five seconds after SIGTERM";
  }
}

TEST(DecoderFaults, FollowingAHugeLogEndsAtOnceOnSigintDuringItsFirstRun) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  testing::WriteSyntheticLog(log, 2000000);
  Launch launch;
  launch.args = {"--follow", "--report", dir.File("pass.tlm"), log};
  BackgroundProgram decoder = StartDecoder(dir, launch);
  std::this_thread::sleep_for(200ms);
  decoder.Signal(SIGINT);
  const std::optional<int> code = decoder.EndsWithin(5s);
  ASSERT_TRUE(code.has_value()) << "still decoding five seconds after SIGINT";
  EXPECT_NE(decoder.Err().find("interrupted while"), std::string::npos) << decoder.Err();
  // What the report holds is whole frames: a header and whole blocks.
  const std::string report = ReadFile(dir.File("pass.tlm"));
  EXPECT_EQ(report.rfind(ReportHeader(), 0), 0u);
  EXPECT_TRUE(report.ends_with("-\r\n\r\n")) << report.substr(report.size() - 100);
}

TEST(DecoderFaults, FollowingToAPipeEndsWhenItsReaderGoes) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, Lines(1, 3));
  std::string written = CsvHeader(DefaultChannels());
  for (std::uint32_t n = 1; n <= 3; ++n) written += CsvRow(n, FrameOf(n));
  struct Reader {
    const char* what;
    std::size_t reads;  // bytes it reads before it goes
  };
  const Reader readers[] = {
      // `| head -1`: one line read, then the reader is gone. No frame follows.
      {"reads a line", 16},
      // Nothing is left for a write to fail on: the decoder must see it go.
      {"reads everything written", written.size()},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.what);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    Launch launch;
    launch.args = {"--follow", "--no-report", "--csv", "-", log};
    launch.stdoutFd = pipeEnds[1];
    BackgroundProgram decoder = StartDecoder(dir, launch);
    close(pipeEnds[1]);
    std::string read;
    char buffer[4096];
    while (read.size() < reader.reads) {
      const ssize_t n =
          ::read(pipeEnds[0], buffer, std::min(sizeof buffer, reader.reads - read.size()));
      ASSERT_GT(n, 0) << read;
      read.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(written.rfind(read, 0), 0u);
    close(pipeEnds[0]);
    const std::optional<int> code = decoder.EndsWithin(5s);
    EXPECT_TRUE(code.has_value()) << "still following without a reader";
    EXPECT_EQ(code, 128 + SIGPIPE) << decoder.Err();
  }
}

// On a pipe a frame once written stays: the user is told which frame was
// written from a line taken before its end came.
TEST(DecoderFaults, FollowingToAPipeSaysWhichFrameWasWrittenFromALineThatGrewAfterwards) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, Lines(1, 1));
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  Launch launch;
  launch.args = {"--follow", "--no-report", "--csv", "-", log};
  launch.stdoutFd = pipeEnds[1];
  BackgroundProgram decoder = StartDecoder(dir, launch);
  close(pipeEnds[1]);
  std::string piped;
  // What the pipe holds once `done` holds for it (within a bound).
  const auto readUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{pipeEnds[0], POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      piped.append(buffer, static_cast<std::size_t>(n));
    }
    return done();
  };
  const auto rows = [&] { return std::count(piped.begin(), piped.end(), '\n'); };
  ASSERT_TRUE(readUntil([&] { return rows() == 2; })) << piped;
  // The second frame line stops without its end for over 2 s: it is taken.
  const std::string line = testing::CountingFrameLine(2);
  Append(log, line.substr(0, line.size() - 4));
  ASSERT_TRUE(readUntil([&] { return rows() == 3; })) << decoder.Err();
  Append(log, line.substr(line.size() - 4) + "\r\n");
  EXPECT_TRUE(Eventually([&] {
    return decoder.Err().find("frame 2 was written from a line that grew afterwards") !=
           std::string::npos;
  })) << decoder.Err();
  EXPECT_EQ(decoder.Stop(SIGINT), 0) << decoder.Err();
  close(pipeEnds[0]);
}

// One decoder follows one log through a series of faults, each step checked
// against a fresh decode of the log as it then stands.
TEST(DecoderFaults, FollowingThroughRewritesTruncationsAndPermissions) {
  TempDir dir;
  chmod(dir.Path().c_str(), 0777);
  const std::string log = dir.File("pass.txt");
  const std::string report = dir.File("live.tlm"), csv = dir.File("live.csv");
  WriteFile(log, Lines(1, 40));
  chmod(log.c_str(), 0666);
  Launch launch;
  launch.args = {"--follow", "--report", report, "--csv", csv, log};
  launch.asOrdinaryUser = true;
  BackgroundProgram decoder = StartDecoder(dir, launch);
  auto inPlace = [&](const std::string& bytes, off_t at) {
    const int fd = open(log.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    close(fd);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* told;  // what standard error must say after it, or ""
  };
  const std::string halfLine = testing::CountingFrameLine(777);
  const Step steps[] = {
      {"lines appended", [&] { Append(log, Lines(41, 5)); }, ""},
      {"copied over at the same size", [&] { WriteFile(log, Lines(101, 45)); },
       "was replaced or cut short"},
      {"copied over, longer", [&] { WriteFile(log, Lines(201, 60)); }, ""},
      {"truncated and written again, the same start",
       [&] { WriteFile(log, Lines(201, 30) + Lines(901, 40)); }, ""},
      {"copytruncate, the logger appending",
       [&] {
         std::filesystem::resize_file(log, 0);
         Append(log, Lines(301, 80));
       },
       ""},
      {"copytruncate, the logger writing on at its offset",
       [&] {
         const auto size = static_cast<off_t>(std::filesystem::file_size(log));
         std::filesystem::resize_file(log, 0);
         inPlace(
             testing::CountingFrameLine(401) + "\r\n" + testing::CountingFrameLine(402) + "\r\n",
             size);
       },
       ""},
      {"a half line that stops growing for more than 2 s",
       [&] {
         Append(log, halfLine.substr(0, 40));
         std::this_thread::sleep_for(2500ms);
       },
       ""},
      {"the half line grows, still without its end",
       [&] {
         Append(log, halfLine.substr(40, 10));
         std::this_thread::sleep_for(2500ms);
       },
       ""},
      {"the half line ends", [&] { Append(log, halfLine.substr(50) + "\r\n"); }, ""},
      {"the log unreadable for a while",
       [&] {
         chmod(log.c_str(), 0);
         Append(log, testing::CountingFrameLine(501) + "\r\n");
         std::this_thread::sleep_for(800ms);
         Append(log, testing::CountingFrameLine(502) + "\r\n");
         chmod(log.c_str(), 0666);
       },
       "can be read again"},
  };
  ASSERT_TRUE(Eventually([&] { return Read(report, csv) == FreshDecode(log); })) << decoder.Err();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(Eventually([&] { return Read(report, csv) == FreshDecode(log); })) << decoder.Err();
    EXPECT_NE(decoder.Err().find(step.told), std::string::npos) << decoder.Err();
  }
  EXPECT_EQ(decoder.Stop(SIGTERM), 0);
  EXPECT_EQ(Read(report, csv), FreshDecode(log));
  const std::string err = decoder.Err();
  const auto unreadable = err.find("Permission denied");
  EXPECT_NE(unreadable, std::string::npos) << err;
  EXPECT_EQ(err.find("Permission denied", unreadable + 1), std::string::npos) << "said once";
}

TEST(DecoderFaults, AFullDiskWhileFollowingIsSaidAtOnceAndLeavesWholeFrames) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, Lines(1, 10));
  Launch launch;
  launch.args = {"--follow", "--report", dir.File("live.tlm"), "--csv", dir.File("live.csv"), log};
  launch.fileSizeLimit = 64 * 1024;
  BackgroundProgram decoder = StartDecoder(dir, launch);
  ASSERT_TRUE(Eventually([&] { return ReadFile(dir.File("live.tlm")).size() > 1000; }));
  // Frames until the report no longer fits.
  for (std::uint32_t n = 11; n < 400 && !decoder.EndsWithin(0ms); n += 20) {
    Append(log, Lines(n, 20));
    std::this_thread::sleep_for(100ms);
  }
  const std::optional<int> code = decoder.EndsWithin(5s);
  ASSERT_TRUE(code.has_value()) << "following went on after a failed write";
  EXPECT_EQ(*code, 1);
  EXPECT_NE(decoder.Err().find("cannot write " + dir.File("live.tlm") + ": File too large"),
            std::string::npos)
      << decoder.Err();
  // Whole frames only: the report is a beginning of a fresh decode's report
  // that ends with a whole block, and the CSV one that ends with a whole row.
  const Outputs fresh = FreshDecode(log);
  const std::string held = ReadFile(dir.File("live.tlm"));
  EXPECT_EQ(fresh.report.rfind(held, 0), 0u);
  EXPECT_TRUE(held.ends_with("-\r\n\r\n"));
  const std::string rows = ReadFile(dir.File("live.csv"));
  EXPECT_EQ(fresh.csv.rfind(rows, 0), 0u);
  EXPECT_TRUE(rows.ends_with("\r\n"));
}

TEST(DecoderFaults, AStreamGoesOnAcrossAReplacedLog) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, Lines(1, 3));
  Launch launch;
  launch.args = {"--follow", "--no-report", "--csv", "-", log};
  BackgroundProgram decoder = StartDecoder(dir, launch);
  const auto rows = [&] {
    const std::string out = decoder.Out();
    return std::count(out.begin(), out.end(), '\n');
  };
  ASSERT_TRUE(Eventually([&] { return rows() == 4; }));
  WriteFile(dir.File("next.txt"), Lines(50, 2));
  std::filesystem::rename(dir.File("next.txt"), log);
  ASSERT_TRUE(Eventually([&] { return rows() == 6; })) << decoder.Err();
  EXPECT_EQ(decoder.Stop(SIGINT), 0);
  std::string expected = CsvHeader(DefaultChannels());
  for (std::uint32_t n = 1; n <= 3; ++n) expected += CsvRow(n, FrameOf(n));
  expected += CsvRow(4, FrameOf(50)) + CsvRow(5, FrameOf(51));
  EXPECT_EQ(decoder.Out(), expected);
  EXPECT_NE(decoder.Err().find(log + " was replaced"), std::string::npos) << decoder.Err();
  EXPECT_NE(decoder.Err().find("5 frames decoded"), std::string::npos) << decoder.Err();
}

TEST(DecoderFaults, StandardInputStreamsEachLineAsItArrives) {
  for (const bool csvToStandardOutput : {false, true}) {
    SCOPED_TRACE(csvToStandardOutput ? "CSV to standard output" : "CSV to a file");
    TempDir dir;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    Launch launch;
    const std::string csv = dir.File("live.csv");
    launch.args = {"--follow", "--no-report", "--csv", csvToStandardOutput ? "-" : csv, "-"};
    launch.stdinFd = pipeEnds[0];
    BackgroundProgram decoder = StartDecoder(dir, launch);
    close(pipeEnds[0]);
    // A decoder that took a short read for the end would be gone: the
    // test's write must not end the test with SIGPIPE.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    std::string expected = CsvHeader(DefaultChannels());
    for (std::uint32_t n = 1; n <= 2; ++n) {
      const std::string line = testing::CountingFrameLine(n) + "\r\n";
      EXPECT_EQ(write(pipeEnds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
      // The pipe stays open: the row must come before the input ends.
      expected += CsvRow(n, FrameOf(n));
      EXPECT_TRUE(Eventually([&] {
        return (csvToStandardOutput ? decoder.Out() : ReadFile(csv)) == expected;
      })) << "frame "
          << n;
    }
    signal(SIGPIPE, previous);
    decoder.Signal(SIGINT);
    EXPECT_EQ(decoder.EndsWithin(5s), 0) << decoder.Err();
    close(pipeEnds[1]);
  }
}

}  // namespace
}  // namespace kestrovan
