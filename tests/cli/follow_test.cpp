// kestrovan-decode --follow against a log that a writer in the test grows,
// truncates and replaces while the decoder runs.
#include "cli/follow.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "cli/decode_program.h"
#include "cli/outputs.h"
#include "cli/stop_signals.h"
#include "report/csv.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The frame's fields all follow from n, so each line differs; for n = 3 the bus time is 30, the
// well number 3, a is 2931 and h1 is 93, after the prefix "10:14:3 RX> ". The seconds wrap at 60.
std::string FrameLine(std::uint32_t n) {
  testing::RawFrame raw;
  raw.busTime = n * 10;
  raw.wellNumber = static_cast<std::uint8_t>(n);
  raw.a = static_cast<std::uint16_t>(n * 977);
  raw.h1 = static_cast<std::uint16_t>(n * 31);
  return "10:14:" + std::to_string(n % 60) + " RX> " + testing::EncodeFrame(raw);
}

// Each call opens the file anew in append mode, so the text lands at the current end even after
// the log was cut short or another file was renamed onto the path.
void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// kestrovan-decode running in the background, its output streams in files.
class FollowingDecoder {
 public:
  // The child sends standard input to /dev/null and its outputs to the two files, then execs the
  // decoder in the C locale. Exit code 126 means a redirect failed and 127 means the exec failed.
  // The parent does not wait for the child to be ready.
  FollowingDecoder(const TempDir& dir, const std::vector<std::string>& args)
      : out_(dir.File("follow.out")), err_(dir.File("follow.err")) {
    pid_ = fork();
    if (pid_ == 0) {
      if (freopen("/dev/null", "r", stdin) == nullptr) _exit(126);
      if (freopen(out_.c_str(), "w", stdout) == nullptr) _exit(126);
      if (freopen(err_.c_str(), "w", stderr) == nullptr) _exit(126);
      std::vector<char*> argv{const_cast<char*>(KESTROVAN_DECODE_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      putenv(const_cast<char*>("LC_ALL=C"));
      execv(KESTROVAN_DECODE_PROGRAM, argv.data());
      _exit(127);
    }
  }
  // A decoder that was never stopped is killed and reaped here, so none outlives its test.
  ~FollowingDecoder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Ends it as a user would; returns the exit code.
  int Stop(int signal) {
    // Clearing pid_ keeps the destructor from killing a reaped process. Death by a signal maps to
    // 128 plus its number, so SIGTERM (15) gives 143.
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Both are read when called, so they hold only what the decoder has written so far.
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
};

// What a fresh batch decode of the log as it now stands writes.
struct Outputs {
  std::string report, csv;
  bool operator==(const Outputs&) const = default;
};
// The decode runs on a copy, so a follower still writing cannot change the expected outputs
// mid-run. The same file names are used on every call, so each call overwrites the last.
Outputs FreshDecode(const TempDir& dir, const std::string& log) {
  std::filesystem::copy_file(log, dir.File("snapshot.txt"),
                             std::filesystem::copy_options::overwrite_existing);
  const testing::ProgramResult r =
      testing::Decode({"--report", dir.File("fresh.tlm"), "--csv", dir.File("fresh.csv"),
                       dir.File("snapshot.txt")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return {ReadFile(dir.File("fresh.tlm")), ReadFile(dir.File("fresh.csv"))};
}

// Waits, within a bound, until `done` holds.
bool Eventually(const std::function<bool()>& done) {
  // Checks every 50 ms for up to 10 s, then once more after the deadline.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

TEST(Follow, KeepsUpWithAGrowingTruncatedAndReplacedLogAndEndsCleanlyOnSigterm) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, "# pass 1\r\n" + FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n");
  FollowingDecoder decoder(
      dir, {"--follow", "--report", dir.File("live.tlm"), "--csv", dir.File("live.csv"), log});
  // The expected outputs are fixed once, from the log as it stands at this call; only the
  // follower's files are polled against them.
  auto agrees = [&] {
    const Outputs expected = FreshDecode(dir, log);
    return Eventually([&] {
      return Outputs{ReadFile(dir.File("live.tlm")), ReadFile(dir.File("live.csv"))} == expected;
    });
  };
  ASSERT_TRUE(agrees()) << decoder.Err();

  // Lines in pieces at irregular intervals, some with noise between.
  const std::chrono::milliseconds pauses[] = {0ms, 120ms, 40ms, 300ms, 10ms};
  for (std::uint32_t n = 3; n < 8; ++n) {
    const std::string line = FrameLine(n);
    // The cut falls at a half, third or quarter of the line: n = 3 gives 2, n = 4 gives 3, n = 5
    // gives 4.
    const std::size_t cut = line.size() / (n % 3 + 2);
    Append(log, line.substr(0, cut));
    std::this_thread::sleep_for(pauses[n % 5]);
    // Odd n ends the line with a bare LF, and even n with CRLF followed by a line that holds no
    // frame.
    Append(log, line.substr(cut) + (n % 2 ? "\n" : "\r\nnoise line\r\n"));
    ASSERT_TRUE(agrees()) << "after frame " << n << "\n" << decoder.Err();
  }

  // Never half a frame: the first piece stays out until its line ends.
  const std::string csvBefore = ReadFile(dir.File("live.csv"));
  const std::string line = FrameLine(8);
  Append(log, line.substr(0, 40));
  // 300 ms gives the follower time to wrongly take the piece before the check.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(ReadFile(dir.File("live.csv")), csvBefore);
  Append(log, line.substr(40) + "\r\n");
  ASSERT_TRUE(agrees()) << decoder.Err();

  // Cut short, then replaced by another file (a rotation).
  std::filesystem::resize_file(log, std::filesystem::file_size(log) / 2);
  ASSERT_TRUE(agrees()) << decoder.Err();
  WriteFile(dir.File("next.txt"), "# pass 2\r\n" + FrameLine(40) + "\r\n" + FrameLine(41) + "\r\n");
  std::filesystem::rename(dir.File("next.txt"), log);
  ASSERT_TRUE(agrees()) << decoder.Err();
  Append(log, FrameLine(42) + "\r\n");
  ASSERT_TRUE(agrees()) << decoder.Err();

  EXPECT_EQ(decoder.Stop(SIGTERM), 0);
  // The count is that of the log now under the name, which holds frames 40 to 42, not of every
  // frame seen while following.
  EXPECT_EQ(decoder.Out(), "3 frames saved to " + dir.File("live.tlm") + "\n");
  EXPECT_NE(decoder.Err().find("was replaced or cut short"), std::string::npos) << decoder.Err();
  EXPECT_EQ((Outputs{ReadFile(dir.File("live.tlm")), ReadFile(dir.File("live.csv"))}),
            FreshDecode(dir, log));
}

// The unfinished second line must reach the CSV on SIGINT, so "2 frames decoded" is expected.
TEST(Follow, SigintTakesALastLineWithoutLineEndAsARunWould) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, FrameLine(1) + "\r\n");
  FollowingDecoder decoder(dir, {"--follow", "--no-report", "--csv", dir.File("live.csv"), log});
  ASSERT_TRUE(
      Eventually([&] { return ReadFile(dir.File("live.csv")) == FreshDecode(dir, log).csv; }));
  Append(log, FrameLine(2));  // no line end yet
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(decoder.Stop(SIGINT), 0);
  EXPECT_EQ(decoder.Out(), "2 frames decoded\n");
  EXPECT_EQ(ReadFile(dir.File("live.csv")), FreshDecode(dir, log).csv);
}

// With "-" as the log, following must still end with exit code 0 once its input ends, and the CSV
// must match a batch decode. That includes the last line, which has no line end.
TEST(Follow, StandardInputIsReadToItsEnd) {
  TempDir dir;
  WriteFile(dir.File("pass.txt"), FrameLine(1) + "\r\n" + FrameLine(2));
  const testing::ProgramResult r = testing::DecodeWithInput(
      {"--follow", "--no-report", "--csv", "-", "-"}, dir.File("pass.txt"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FreshDecode(dir, dir.File("pass.txt")).csv);
}

// The rename is followed at once by the stop, so the outputs must come from the new log, including
// its last line without a line end.
TEST(Follow, AStopRightAfterTheLogWasReplacedEndsTheOutputsAsARunOfTheNewLogWould) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n");
  FollowingDecoder decoder(
      dir, {"--follow", "--report", dir.File("live.tlm"), "--csv", dir.File("live.csv"), log});
  const auto outputs = [&] {
    return Outputs{ReadFile(dir.File("live.tlm")), ReadFile(dir.File("live.csv"))};
  };
  ASSERT_TRUE(Eventually([&] { return outputs() == FreshDecode(dir, log); })) << decoder.Err();
  // A new pass under the name, its last line still being written, and the
  // stop before following has looked at it.
  WriteFile(dir.File("next.txt"), FrameLine(40) + "\r\n" + FrameLine(41) + "\r\n" + FrameLine(42));
  std::filesystem::rename(dir.File("next.txt"), log);
  EXPECT_EQ(decoder.Stop(SIGINT), 0) << decoder.Err();
  EXPECT_EQ(outputs(), FreshDecode(dir, log));
  EXPECT_EQ(decoder.Out(), "3 frames saved to " + dir.File("live.tlm") + "\n");
}

// Hears how often a run ends.
class RunEnds : public DecodeObserver {
 public:
  // Counts only Finished calls, to show how often a run was ended.
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {}
  void Finished() override { ++count; }
  int count = 0;
};

TEST(FollowLog, AStopPutsTheLastLooksFramesInTheOutputsAndEndsTheRunOnceForEveryListener) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, FrameLine(1) + "\r\n");
  StopSignals stop;
  FrameReceipts receipts;
  CsvOutput csv(BytePath(dir.File("live.csv")), CsvColumns::Values, receipts);
  // A false result from Open is taken as success here.
  ASSERT_FALSE(csv.Target().Open(csv.Path(), -1, true, &stop));
  // Frames wait to go out in large pieces, as in a run that does not follow.
  csv.SetFlushEachFrame(false);
  RunEnds before, after;
  BatchOutput* outputs[] = {&csv};
  // Listeners placed before and after the CSV output show that Finished reaches each observer
  // once, whatever its position.
  DecodeObserver* observers[] = {&receipts, &before, &csv, &after};
  LogInput input;
  ASSERT_FALSE(input.Open(BytePath(log)));
  DecodeOptions options;
  options.HoldUnterminatedLine = true;
  // The first run holds back a line without a line end, as it would when following.
  const DecodeResult first = DecodeLog(input, observers, options);
  // The identity is taken after the first run, so FollowLog sees the same file and goes on from
  // that run's result.
  const FileIdentity identity = *IdentityOf(BytePath(log));
  // The counts are reset, so only a Finished sent by FollowLog is counted.
  before.count = after.count = 0;

  Append(log, FrameLine(2) + "\r\n" + FrameLine(3));  // the last without its line end
  // The signal is raised before FollowLog runs, so its first look at the log must also be its
  // last.
  raise(SIGTERM);                                     // held for following to take up
  // FollowLog's messages go to a temporary stream that the test does not read.
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  const FollowedLog followed{BytePath(log), outputs, observers, stop, err};
  LogCounts counts;
  EXPECT_EQ(FollowLog(followed, identity, first, counts), FollowEnd::Stopped);
  std::fclose(err);
  EXPECT_EQ(before.count, 1);
  EXPECT_EQ(after.count, 1);
  // Three frame lines are counted, including the third, which has no line end.
  EXPECT_EQ(counts.FrameLines, 3u);
  EXPECT_EQ(ReadFile(dir.File("live.csv")), FreshDecode(dir, log).csv);
}

}  // namespace
}  // namespace kestrovan
