#include "decoder/log_follower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using Clock = LogFollower::Clock;
using testing::TempDir;

std::string FrameLine(std::uint32_t busTime) {
  testing::RawFrame raw;
  raw.busTime = busTime;
  raw.wellNumber = static_cast<std::uint8_t>(busTime);
  raw.a = static_cast<std::uint16_t>(busTime * 7);
  return "12:00:00 RX> " + testing::EncodeFrame(raw);
}

void Append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

// What the follower hands on: frames by number, and the events in order.
class Collector : public DecodeObserver {
 public:
  void Started(const BytePath&) override { events.push_back("started"); }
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
    follower.emplace(BytePath(path), *IdentityOf(BytePath(path)), run, kNoFrameLimit, now);
    seen.events.clear();
  }
  LogFollower::PollResult Poll(std::chrono::milliseconds later = {}) {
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
  EXPECT_EQ(result.NewFrameLines, 2u);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"frame 2 20", "frame 3 30"}));
  EXPECT_EQ(follower->FrameLines(), 3u);
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, ALineWrittenInTwoPiecesDecodesOnceAndWhole) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  const std::string line = FrameLine(20);
  Append(path, line.substr(0, 30));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  Append(path, line.substr(30) + "\r\n");
  EXPECT_EQ(Poll(std::chrono::milliseconds(300)).What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.events, std::vector<std::string>{"frame 2 20"});
  EXPECT_EQ(seen.frames, FreshDecode(path));
}

TEST_F(LogFollowerTest, AHalfLineThatStopsGrowingIsTakenAndDecodedAgainWhenWhole) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  const std::string line = FrameLine(0x203040);
  const std::size_t cut = line.find("kestrovan.org ") + 14 + 3;  // part of the BusTime
  Append(path, line.substr(0, cut));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);
  EXPECT_EQ(Poll(std::chrono::milliseconds(1999)).What, LogFollower::Event::Nothing);
  EXPECT_EQ(Poll(std::chrono::milliseconds(1)).What, LogFollower::Event::Appended);
  EXPECT_EQ(Poll(std::chrono::milliseconds(5000)).What, LogFollower::Event::Nothing);  // once only
  EXPECT_EQ(seen.frames, FreshDecode(path));  // as a run of the log as it stands
  Append(path, line.substr(cut) + "\r\n" + FrameLine(30) + "\r\n");
  EXPECT_EQ(Poll(std::chrono::milliseconds(100)).NewFrameLines, 1u);
  EXPECT_EQ(seen.events.back(), "frame 3 30");
  EXPECT_EQ(seen.events[seen.events.size() - 2], "replaced 2 " + std::to_string(0x203040));
  EXPECT_EQ(seen.frames, FreshDecode(path));
  EXPECT_EQ(follower->FrameLines(), 3u);
}

TEST_F(LogFollowerTest, AFrameTheRunTookFromAHalfLineIsReplacedWhenTheLineEnds) {
  const std::string line = FrameLine(0x112233);
  const std::size_t cut = line.find("kestrovan.org ") + 14 + 5;
  testing::WriteFile(path, FrameLine(10) + "\r\n" + line.substr(0, cut));
  StartFollowing();  // a run decodes a last line without line end, as it stands
  Append(path, line.substr(cut, 10));
  EXPECT_EQ(Poll().What, LogFollower::Event::Nothing);  // still no line end
  Append(path, line.substr(cut + 10) + "\r\n");
  EXPECT_EQ(Poll().What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.events, std::vector<std::string>{"replaced 2 " + std::to_string(0x112233)});
  EXPECT_EQ(seen.frames[2], FreshDecode(path)[2]);
}

TEST_F(LogFollowerTest, AReplacedOrShrunkLogIsToldSoItCanBeRunAgain) {
  testing::WriteFile(path, FrameLine(10) + "\r\n" + FrameLine(20) + "\r\n");
  StartFollowing();
  std::filesystem::resize_file(path, 10);
  EXPECT_EQ(Poll().What, LogFollower::Event::Replaced);

  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  testing::WriteFile(dir.File("new.txt"), FrameLine(99) + "\r\n" + FrameLine(98) + "\r\n");
  std::filesystem::rename(dir.File("new.txt"), path);  // a rotation: another file, bigger
  EXPECT_EQ(Poll().What, LogFollower::Event::Replaced);
  EXPECT_TRUE(seen.events.empty());
}

TEST_F(LogFollowerTest, AVanishedLogPausesFollowingUntilItIsBack) {
  testing::WriteFile(path, FrameLine(10) + "\r\n");
  StartFollowing();
  std::filesystem::rename(path, dir.File("away.txt"));
  EXPECT_EQ(Poll().What, LogFollower::Event::Vanished);
  EXPECT_EQ(Poll(std::chrono::milliseconds(1000)).What, LogFollower::Event::Nothing);
  Append(dir.File("away.txt"), FrameLine(20) + "\r\n");
  std::filesystem::rename(dir.File("away.txt"), path);
  const auto back = Poll(std::chrono::milliseconds(1000));
  EXPECT_EQ(back.What, LogFollower::Event::Appended);
  EXPECT_EQ(seen.events, std::vector<std::string>{"frame 2 20"});
  std::filesystem::rename(path, dir.File("away.txt"));
  EXPECT_EQ(Poll().What, LogFollower::Event::Vanished);
  std::filesystem::rename(dir.File("away.txt"), path);
  EXPECT_EQ(Poll().What, LogFollower::Event::Returned);
}

TEST_F(LogFollowerTest, FramesBeyondTheCapAreCountedNotDecoded) {
  testing::WriteFile(path, FrameLine(1) + "\r\n" + FrameLine(2) + "\r\n");
  LogInput log;
  ASSERT_FALSE(log.Open(BytePath(path)).has_value());
  DecodeOptions options;
  options.MaxFrames = 2;
  std::vector<DecodeObserver*> observers = {&seen};
  const DecodeResult run = DecodeLog(log, observers, options);
  LogFollower capped(BytePath(path), *IdentityOf(BytePath(path)), run, 2, now);
  seen.events.clear();
  Append(path, FrameLine(3) + "\r\n");
  EXPECT_EQ(capped.Poll(now, observers).NewFrameLines, 1u);
  EXPECT_TRUE(seen.events.empty());
  EXPECT_EQ(capped.FrameLines(), 3u);
  EXPECT_EQ(capped.FramesLeftOut(), 1u);
}

}  // namespace
}  // namespace kestrovan
