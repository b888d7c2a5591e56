/*
 * Tests LogFollower, which takes over after a first DecodeLog run and polls the log at the clock
 * times it is given, handing new frames to observers. The fixture writes the log, runs a decode
 * over it and builds the follower from that run and the file's identity. It then moves its own
 * clock only by each Poll's argument, so time passes only as a test says. Each test checks the
 * PollResult, the frames handed on and, through FreshDecode, that they match a fresh run over the
 * log as it then stands.
 */
#include "decoder/log_follower.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using Clock = LogFollower::Clock;
using testing::TempDir;

// The timestamp prefix sits before the marker, and the other fields are derived from busTime, so
// each frame's text differs.
std::string FrameLine(std::uint32_t busTime) {
  testing::RawFrame raw;
  raw.busTime = busTime;
  raw.wellNumber = static_cast<std::uint8_t>(busTime);
  raw.a = static_cast<std::uint16_t>(busTime * 7);
  return "12:00:00 RX> " + testing::EncodeFrame(raw);
}

// The file is opened for appending on each call, so the text lands after whatever the file holds,
// as a logger writing on would.
void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// What the follower hands on: frames by number, and the events in order.
class Collector : public DecodeObserver {
 public:
  void Started(const BytePath&) override { events.push_back("started"); }
  // Frames are kept by number, so a later FrameReplaced overwrites the earlier text for that
  // number.
  void FrameDecoded(std::uint64_t n, const FrameRecord& frame) override {
    events.push_back("frame " + std::to_string(n) + " " + std::to_string(frame.BusTime));
    frames[n] = frame.FrameText;
  }
  void FrameReplaced(std::uint64_t n, const FrameRecord& frame) override {
    events.push_back("replaced " + std::to_string(n) + " " + std::to_string(frame.BusTime));
    frames[n] = frame.FrameText;
  }
  void Finished() override { events.push_back("finished"); }
  std::vector<std::string> events;
  std::map<std::uint64_t, std::string> frames;
};

// The frame texts a fresh run over the log as it now stands gives.
std::map<std::uint64_t, std::string> FreshDecode(const std::string& path) {
  LogInput log;
  // An empty optional from Open means the log opened.
  EXPECT_FALSE(log.Open(BytePath(path)).has_value());
  Collector fresh;
  std::vector<DecodeObserver*> observers = {&fresh};
  DecodeLog(log, observers);
  return fresh.frames;
}

class LogFollowerTest : public ::testing::Test {
 protected:
  // A run over the log as it is, then a follower from there.
  void StartFollowing() {
    LogInput log;
    ASSERT_FALSE(log.Open(BytePath(path)).has_value());
    std::vector<DecodeObserver*> observers = {&seen};
    const DecodeResult run = DecodeLog(log, observers);
    // The follower starts from the run's results and from the identity the file has now. The run's
    // events are then cleared, so later checks see only what polls send.
    follower.emplace(BytePath(path), *IdentityOf(BytePath(path)), run, kNoFrameLimit, now);
    seen.events.clear();
  }
  LogFollower::PollResult Poll(std::chrono::milliseconds later = {}) {
    // With no argument, a Poll happens at the same instant as the one before it.
    now += later;
    std::vector<DecodeObserver*> observers = {&seen};
    return follower->Poll(now, observers);
  }

  TempDir dir;
  std::string path = dir.File("pass.txt");
  Clock::time_point now = Clock::now();
  Collector seen;
  std::optional<LogFollower> follower;
};

TEST_F(LogFollowerTest, AppendedLinesBecomeTheNextFramesAsAFreshRunWouldNumberThem) {
  testing::WriteFile(path, "# pass\r\n" + FrameLine(10) + "\r\n");
  StartFollowing();
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  Append(path, "noise\r\n" + FrameLine(20) + "\r\n" + FrameLine(30) + "\n");
  const auto result = Poll(std::chrono::milliseconds(1000));
  EXPECT_EQ(result.What, LogFollower::Event::Appended);
  // Only the two frame lines count; the noise line adds no frame.
  EXPECT_EQ(result.NewFrameLines, 2u);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"frame 2 20", "frame 3 30"}));
  EXPECT_EQ(follower->FrameLines(), 3u);
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, ALineWrittenInTwoPiecesDecodesOnceAndWhole) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  const std::string line = FrameLine(20);
  // These 30 bytes end before the line end, so the poll holds them back.
  Append(path, line.substr(0, 30));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  Append(path, line.substr(30) + "\r\n");
  // Once the line end arrives, the whole line is decoded once, only 300 ms later and well inside
  // the half-line wait.
  EXPECT_EQ(Poll(std::chrono::milliseconds(300)).What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.events, std::vector<std::string>{"frame 2 20"});
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, AHalfLineThatStopsGrowingIsTakenAndDecodedAgainWhenWhole) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  const std::string line = FrameLine(0x203040);
  // 14 is the marker's length, so the cut falls three digits into the BusTime field.
  const std::size_t cut = line.find("kestrovan.org ") + 14 + 3;  // part of the BusTime
  Append(path, line.substr(0, cut));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  // A half line is taken only once it has stopped growing for 2000 ms: 1999 ms is not enough, one
  // more is.
  EXPECT_EQ(Poll(std::chrono::milliseconds(1999)).What, LogFollower::Event::Nothing);
  EXPECT_EQ(Poll(std::chrono::milliseconds(1)).What, LogFollower::Event::Appended);
  // A half line that has been taken is not handed out again while it does not grow.
  EXPECT_EQ(Poll(std::chrono::milliseconds(5000)).What, LogFollower::Event::Nothing);  // once only
  EXPECT_EQ(seen.frames, FreshDecode(path));  // as a run of the log as it stands
  Append(path, line.substr(cut) + "\r\n" + FrameLine(30) + "\r\n");
  EXPECT_EQ(Poll(std::chrono::milliseconds(100)).NewFrameLines, 1u);
  EXPECT_EQ(seen.events.back(), "frame 3 30");
  // When the rest of the line arrives, the line already taken as frame 2 is decoded again and sent
  // as a replacement, before the new frame 3.
  EXPECT_EQ(seen.events[seen.events.size() - 2], "replaced 2 " + std::to_string(0x203040));
  EXPECT_EQ(seen.frames, FreshDecode(path));
  EXPECT_EQ(follower->FrameLines(), 3u);
}

TEST_F(LogFollowerTest, AFrameTheRunTookFromAHalfLineIsReplacedWhenTheLineEnds) {
  const std::string line = FrameLine(0x112233);
  // The cut falls five digits into BusTime, and the first run takes this half line as frame 2.
  const std::size_t cut = line.find("kestrovan.org ") + 14 + 5;
  testing::WriteFile(path, FrameLine(10) + "\r\n" + line.substr(0, cut));
  StartFollowing();  // a run decodes a last line without line end, as it stands
  Append(path, line.substr(cut, 10));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);  // still no line end
  Append(path, line.substr(cut + 10) + "\r\n");
  EXPECT_EQ(Poll().What, LogFollower::Event::Appended);
  // No new frame comes: the finished line only replaces frame 2 from the run.
  EXPECT_EQ(seen.events, std::vector<std::string>{"replaced 2 " + std::to_string(0x112233)});
  EXPECT_EQ(seen.frames[2], FreshDecode(path)[2]);
}

TEST_F(LogFollowerTest, AReplacedOrShrunkLogIsToldSoItCanBeRunAgain) {
  testing::WriteFile(path, FrameLine(10) + "\r\n" + FrameLine(20) + "\r\n");
  StartFollowing();
  // A file cut to 10 bytes is shorter than what was already read, and that counts as a
  // replacement.
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(Poll().What, LogFollower::Event::Replaced);

  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  testing::WriteFile(dir.File("new.txt"), FrameLine(99) + "\r\n" + FrameLine(98) + "\r\n");
  std::filesystem::rename(dir.File("new.txt"), path);  // a rotation: another file, bigger
  // The file renamed into place is larger than the followed one, yet it is reported as Replaced
  // and nothing from it is sent.
  EXPECT_EQ(Poll().What, LogFollower::Event::Replaced);
  EXPECT_TRUE(seen.events.empty());
}

TEST_F(LogFollowerTest, AVanishedLogPausesFollowingUntilItIsBack) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  std::filesystem::rename(path, dir.File("away.txt"));
  EXPECT_EQ(Poll().What, LogFollower::Event::Vanished);
  // While the log is gone, later polls report Nothing rather than Vanished again.
  EXPECT_EQ(Poll(std::chrono::milliseconds(1000)).What, LogFollower::Event::Nothing);
  Append(dir.File("away.txt"), FrameLine(20) + "\r\n");
  std::filesystem::rename(dir.File("away.txt"), path);
  const auto back = Poll(std::chrono::milliseconds(1000));
  // The same file is back under the path with one more line, and it is read on from where reading
  // stopped, so only frame 2 is sent.
  EXPECT_EQ(back.What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.events, std::vector<std::string>{"frame 2 20"});
  std::filesystem::rename(path, dir.File("away.txt"));
  EXPECT_EQ(Poll().What, LogFollower::Event::Vanished);
  std::filesystem::rename(dir.File("away.txt"), path);
  // The file comes back without having grown, so the event is Returned rather than Appended.
  EXPECT_EQ(Poll().What, LogFollower::Event::Returned);
}

TEST_F(LogFollowerTest, TheHalfLineWaitCountsFromTheLastGrowthNotFromTheStart) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  // These 1900 ms pass with the log unchanged and must not count toward the half-line wait.
  EXPECT_EQ(Poll(std::chrono::milliseconds(1900)).What, LogFollower::Event::Nothing);
  Append(path, FrameLine(20).substr(0, 30));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  // Three seconds since following began, one since the line grew.
  EXPECT_EQ(Poll(std::chrono::milliseconds(1000)).What, LogFollower::Event::Nothing);
  EXPECT_EQ(Poll(std::chrono::milliseconds(999)).What, LogFollower::Event::Nothing);
  // This poll comes 2000 ms after the piece was appended, so the half line is taken.
  EXPECT_EQ(Poll(std::chrono::milliseconds(1)).What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, AHalfLineTakenThatGrowsAgainWithoutLineEndIsTakenAgain) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  const std::string line = FrameLine(0x203040);
  const std::size_t cut = line.find("kestrovan.org ") + 14 + 3;
  Append(path, line.substr(0, cut));
  Poll();
  EXPECT_EQ(Poll(std::chrono::milliseconds(2000)).What, LogFollower::Event::Appended);
  Append(path, line.substr(cut, 20));  // more of it, still no line end
  // Growing again restarts the wait, so nothing is taken 100 ms later.
  EXPECT_EQ(Poll(std::chrono::milliseconds(100)).What, LogFollower::Event::Nothing);
  const auto again = Poll(std::chrono::milliseconds(2000));
  EXPECT_EQ(again.What, LogFollower::Event::Appended);
  // The grown half line replaces frame 2 instead of adding a frame, so FrameLines stays at 2.
  EXPECT_EQ(again.ReplacedFrame, 2u);
  EXPECT_EQ(again.NewFrameLines, 0u);
  EXPECT_EQ(seen.frames, FreshDecode(path));
  EXPECT_EQ(follower->FrameLines(), 2u);
}

// A log of more than two fingerprints' worth of lines, so that its start and
// the bytes before the read offset are different bytes.
std::string LongLog(std::uint32_t firstBusTime, int lines) {
  std::string log = "# pass of the day\r\n";
  for (int i = 0; i < lines; ++i)
    log += FrameLine(firstBusTime + static_cast<std::uint32_t>(i)) + "\r\n";
  return log;
}

// pwrite writes at a given offset without truncating or appending, so the file keeps its size
// unless the write runs past its end.
void WriteInPlace(const std::string& path, const std::string& bytes, off_t at) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST_F(LogFollowerTest, ALogWrittenOverInPlaceIsSeenAsReplaced) {
  const std::string original = LongLog(1000, 200);
  struct Case {
    const char* what;
    std::function<void()> rewrite;
  };
  const Case cases[] = {
      {"copied over, the same size", [&] { testing::WriteFile(path, LongLog(2000, 200)); }},
      {"copied over, longer", [&] { testing::WriteFile(path, LongLog(2000, 300)); }},
      {"truncated and written again with the same start, before the next look",
       [&] { testing::WriteFile(path, LongLog(1000, 120) + LongLog(5000, 200)); }},
      {"one line changed just before the read offset",
       [&] {
         // The offset is the start of the original's last line, whose busTime is 1000 + 199: the
         // file size, less that line's CR LF and its length.
         WriteInPlace(path, FrameLine(7777),
                      static_cast<off_t>(original.size() - 2 - FrameLine(1199).size()));
       }},
      {"copytruncate, the logger writing on at its offset (a hole of NUL bytes)",
       [&] {
         std::filesystem::resize_file(path, 0);
         // Writing at the old size after truncating to zero leaves a hole of NUL bytes before the
         // new line.
         WriteInPlace(path, FrameLine(3000) + "\r\n", static_cast<off_t>(original.size()));
       }},
      {"copytruncate, the logger appending",
       [&] {
         std::filesystem::resize_file(path, 0);
         // After truncation the new content, 250 frame lines, is longer than the original, so by
         // size alone it would look like growth.
         Append(path, LongLog(3000, 250));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFile(path, original);
    StartFollowing();
    c.rewrite();
    EXPECT_EQ(Poll(std::chrono::milliseconds(300)).What, LogFollower::Event::Replaced);
    // Every rewrite is reported as Replaced, and nothing reaches the observers.
    EXPECT_TRUE(seen.events.empty());
  }
  // Appending alone is not a replacement.
  testing::WriteFile(path, original);
  StartFollowing();
  Append(path, FrameLine(9000) + "\r\n");
  EXPECT_EQ(Poll().What, LogFollower::Event::Appended);
}

// Runs as an ordinary user while alive, so that permissions apply to a test
// run as root; the file's owner can still be changed back by root.
class OrdinaryUser {
 public:
  // Only a process running as root switches, to another effective user id; otherwise the object
  // does nothing.
  OrdinaryUser() : switched_(geteuid() == 0 && seteuid(65534) == 0) {}
  ~OrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(seteuid(0), 0);
    }
  }

 private:
  bool switched_;
};

TEST_F(LogFollowerTest, AReadThatFailsSkipsNoLineAndIsToldOnceUntilItResumes) {
  // Mode 0755 lets the other user reach the file through the directory.
  chmod(dir.Path().c_str(), 0755);
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  chmod(path.c_str(), 0644);
  StartFollowing();
  Append(path, FrameLine(20) + "\r\n" + FrameLine(30) + "\r\n");
  // With mode 0, the switched user's poll cannot open the log and fails with Permission denied.
  chmod(path.c_str(), 0);
  {
    OrdinaryUser user;
    const auto failed = Poll(std::chrono::milliseconds(250));
    ASSERT_TRUE(failed.Error.has_value());
    EXPECT_EQ(failed.Error->Text(), path + ": Permission denied");
    EXPECT_EQ(failed.What, LogFollower::Event::Nothing);
    const auto still = Poll(std::chrono::milliseconds(250));
    // A second failing poll reports no error and no resume.
    EXPECT_FALSE(still.Error.has_value());  // said once
    EXPECT_FALSE(still.Resumed);
  }
  // Readable again, and not grown since: what the failed look missed is read.
  chmod(path.c_str(), 0644);
  {
    OrdinaryUser user;
    const auto back = Poll(std::chrono::milliseconds(250));
    EXPECT_TRUE(back.Resumed);
    EXPECT_FALSE(back.Error.has_value());
    // The two lines appended before the failure are read now, and none is skipped.
    EXPECT_EQ(back.NewFrameLines, 2u);
  }
  EXPECT_EQ(seen.events, (std::vector<std::string>{"frame 2 20", "frame 3 30"}));
  EXPECT_EQ(seen.frames, FreshDecode(path));
  Append(path, FrameLine(40) + "\r\n");
  const auto next = Poll(std::chrono::milliseconds(250));
  // Resumed is reported only on the first poll that works after a failure.
  EXPECT_FALSE(next.Resumed);
  EXPECT_EQ(next.NewFrameLines, 1u);
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

// Runs `look` on a thread of its own on which every read(2) fails with EIO,
// as on a disk whose new sectors went bad; pread(2) still works there, so
// the bytes read before are checked first. False when the system does not
// let a thread filter its calls.
bool WithFailingReads(const std::function<void()>& look) {
  // filtered stays false unless both prctl calls succeed, and the look runs only then.
  bool filtered = false;
  std::thread thread([&] {
    // The filter loads the system call number, returns EIO for read and allows every other call.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Both hold for this thread only, which ends after the look.
    filtered = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    if (filtered) look();
  });
  // After join, filtered and everything the look wrote can be read by the caller.
  thread.join();
  return filtered;
}

TEST_F(LogFollowerTest, NewLinesThatFailToReadAreToldOnceAndHandedOutWhenReadingWorksAgain) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  Append(path, FrameLine(20) + "\r\n" + FrameLine(30) + "\r\n");
  LogFollower::PollResult failed, still;
  // Both of these polls run on the filtered thread; the later poll runs on the test's own thread,
  // where reads work.
  if (!WithFailingReads([&] {
        failed = Poll(std::chrono::milliseconds(250));
        still = Poll(std::chrono::milliseconds(250));
      })) {
    GTEST_SKIP() << "this system does not let a thread make its reads fail (seccomp)";
  }
  ASSERT_TRUE(failed.Error.has_value());
  EXPECT_EQ(failed.Error->Text(), path + ": Input/output error");
  EXPECT_EQ(failed.NewFrameLines, 0u);
  EXPECT_FALSE(still.Error.has_value());  // said once
  EXPECT_FALSE(still.Resumed);
  // No frame is sent while reads fail.
  EXPECT_TRUE(seen.events.empty());
  // The disk reads again; the log has not grown since.
  const auto back = Poll(std::chrono::milliseconds(250));
  EXPECT_TRUE(back.Resumed);
  EXPECT_FALSE(back.Error.has_value());
  EXPECT_EQ(back.NewFrameLines, 2u);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"frame 2 20", "frame 3 30"}));
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, CountsAsARunOfTheLogAsItStandsWould) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  // A frame line beyond the length limit, arriving in two pieces with a
  // pause in which it is taken as it stood.
  const std::string overlong = FrameLine(20) + std::string(70000, 'A');
  // These 66000 bytes have no line end, so the next polls take them as a half line once 2000 ms
  // pass.
  Append(path, overlong.substr(0, 66000));
  Poll();
  EXPECT_EQ(Poll(std::chrono::milliseconds(2000)).What, LogFollower::Event::Appended);
  // The rest of the line ends it and frame 30 follows, so the overlong line is decoded again, this
  // time whole.
  Append(path, overlong.substr(66000) + "\r\n" + FrameLine(30) + "\r\n");
  Poll(std::chrono::milliseconds(100));
  LogInput log;
  ASSERT_FALSE(log.Open(BytePath(path)).has_value());
  // The observer list is empty because the fresh run is only needed for its counts.
  const DecodeResult fresh = DecodeLog(log, {});
  EXPECT_EQ(follower->Counts().FrameLines, 3u);
  EXPECT_EQ(follower->Counts().TruncatedLines, 1u);
  // The overlong line counts as truncated once, as in a fresh run, even though it was taken twice.
  EXPECT_EQ(follower->Counts().TruncatedLines, fresh.Counts.TruncatedLines);
  // Matching BytesRead shows that taking the half line and then reading its rest counts no byte
  // twice.
  EXPECT_EQ(follower->Counts().BytesRead, fresh.Counts.BytesRead);
}

TEST_F(LogFollowerTest, FramesBeyondTheCapAreCountedNotDecoded) {
  testing::WriteFile(path, FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n");
  LogInput log;
  ASSERT_FALSE(log.Open(BytePath(path)).has_value());
  DecodeOptions options;
  options.MaxFrames = 2;
  std::vector<DecodeObserver*> observers = {&seen};
  const DecodeResult run = DecodeLog(log, observers, options);
  // The cap of 2 matches the run's MaxFrames, and the run has already used both.
  LogFollower capped(BytePath(path), *IdentityOf(BytePath(path)), run, 2, now);
  seen.events.clear();
  Append(path, FrameLine(3) + "\r\n");
  // Frame 3 counts as a new frame line even though no observer hears of it.
  EXPECT_EQ(capped.Poll(now, observers).NewFrameLines, 1u);
  EXPECT_TRUE(seen.events.empty());
  EXPECT_EQ(capped.FrameLines(), 3u);
  // The frame beyond the cap is counted in FramesLeftOut.
  EXPECT_EQ(capped.FramesLeftOut(), 1u);
}

}  // namespace
}  // namespace kestrovan
