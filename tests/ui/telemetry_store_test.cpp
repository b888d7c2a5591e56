/*
 * Checks that DecodeTextFile fills a TelemetryStore and tells each observer of every frame in
 * order. Frames are numbered from 1 and stored at Frames[n]. Frame(n) past the count yields an
 * empty record. A log that opens replaces the store's whole content, even with no frames. A log
 * that cannot be opened leaves the store as it was and tells no observer anything.
 */
#include "ui/store/telemetry_store.h"

#include <gtest/gtest.h>

#include "support/frame_encoder.h"
#include "support/test_files.h"
#include "support/unopenable_logs.h"

namespace kestrovan {
namespace {

using testing::TempDir;
using testing::UnopenableLog;
using testing::UnopenableLogs;
using testing::WriteFile;

// Records what a run tells its observers, and what the store holds at each step.
class StoreWatcher : public DecodeObserver {
 public:
  // Keeps a reference, so the store must outlive the watcher.
  explicit StoreWatcher(const TelemetryStore& store) : store_(store) {}
  void Started(const BytePath& path) override { events.push_back("started " + path.Bytes()); }
  void FrameDecoded(std::uint64_t n, const FrameRecord& frame) override {
    // The store holds the frame before any listener hears of it.
    events.push_back("frame " + std::to_string(n) + " of " + std::to_string(store_.FrameCount) +
                     " at " + std::to_string(frame.BusTime) +
                     (n < store_.Frames.size() &&
                              store_.Frames[static_cast<std::size_t>(n)].BusTime == frame.BusTime
                          ? ""
                          : " (not stored)"));
  }
  void Finished() override { events.push_back("finished"); }
  std::vector<std::string> events;

 private:
  const TelemetryStore& store_;
};

// An encoded frame line carrying only the given bus time and well number; every other field keeps
// the RawFrame default.
std::string Frame(int busTime, int wellNumber) {
  testing::RawFrame raw;
  raw.busTime = static_cast<std::uint32_t>(busTime);
  raw.wellNumber = static_cast<std::uint8_t>(wellNumber);
  return testing::EncodeFrame(raw);
}

TEST(DecodeTextFile, StoresEachFrameBeforeTheListenersHearOfIt) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  // The comment line and "noise" are not frames, so only two frames are decoded.
  WriteFile(log, "# pass\r\n" + Frame(10, 0) + "\r\nnoise\r\n" + Frame(20, 1) + "\r\n");
  TelemetryStore store;
  StoreWatcher first(store), second(store);
  const DecodeResult result = DecodeTextFile(BytePath(log), store, {&first, &second});
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(store.FrameCount, 2);
  // Both observers must see the same sequence, each frame already stored before either hears of
  // it.
  const std::vector<std::string> expected = {"started " + log, "frame 1 of 1 at 10",
                                             "frame 2 of 2 at 20", "finished"};
  EXPECT_EQ(first.events, expected);
  EXPECT_EQ(second.events, expected);
}

TEST(DecodeTextFile, EmptiesTheStoreSoNoValueOfAnEarlierLogRemains) {
  TempDir dir;
  WriteFile(dir.File("a.txt"), Frame(1, 0) + "\n" + Frame(2, 1) + "\n" + Frame(3, 2) + "\n");
  WriteFile(dir.File("b.txt"), Frame(7, 1) + "\n");
  TelemetryStore store;
  DecodeTextFile(BytePath(dir.File("a.txt")), store);
  // Precondition: frame 1 of a.txt, a slot 0 frame, does carry a nonzero value in channel 0.
  ASSERT_NE(store.Frames[1].Values[0], 0.0);
  DecodeTextFile(BytePath(dir.File("b.txt")), store);
  EXPECT_EQ(store.FrameCount, 1);
  EXPECT_EQ(store.Frames[1].BusTime, 7);
  EXPECT_EQ(store.Frames[1].Values[0], 0.0);  // slot 0 channel, not carried by a slot 1 frame
  // b.txt has one frame, so frame 2 left over from a.txt must read as an empty record.
  EXPECT_EQ(store.Frame(2).BusTime, 0);
  EXPECT_TRUE(store.Frame(3).FrameText.empty());
}

// The store holds every frame of a long log, each before the listeners hear of it.
TEST(DecodeTextFile, KeepsEveryFrameOfALongLog) {
  TempDir dir;
  std::string log;
  // Bus time i and well i for frame i. The well number is cast to uint8, so it wraps past 255.
  for (int i = 1; i <= 1003; ++i) log += Frame(i, i) + "\n";
  WriteFile(dir.File("long.txt"), log);
  TelemetryStore store;
  StoreWatcher observer(store);
  const DecodeResult result = DecodeTextFile(BytePath(dir.File("long.txt")), store, {&observer});
  EXPECT_EQ(store.FrameCount, 1003);
  EXPECT_EQ(store.Frame(1003).BusTime, 1003);
  EXPECT_EQ(result.Counts.FrameLines, 1003u);
  EXPECT_EQ(result.Counts.FramesLeftOut, 0u);
  // One "started", 1003 frames and one "finished" make 1005 events. Index 1003 is the last frame,
  // because index 0 is "started".
  ASSERT_EQ(observer.events.size(), 1003u + 2);
  EXPECT_EQ(observer.events[1003], "frame 1003 of 1003 at 1003");
  // Beyond the frames: an empty record, not another log's.
  EXPECT_TRUE(store.Frame(1004).FrameText.empty());
  WriteFile(dir.File("short.txt"), Frame(7, 1) + "\n");
  // Decoding a short log after the long one must not leave frames 2 to 1003 reachable.
  DecodeTextFile(BytePath(dir.File("short.txt")), store);
  EXPECT_EQ(store.FrameCount, 1);
  EXPECT_EQ(store.Frame(2).BusTime, 0);
}

TEST(DecodeTextFile, LogWithoutFramesEmptiesTheStore) {
  TempDir dir;
  // An empty file, a comment only and blank lines only: none of them holds a frame line.
  for (const std::string content : {"", "# nothing here\r\n", "\r\n\r\n"}) {
    WriteFile(dir.File("none.txt"), content);
    TelemetryStore store;
    // A preset count shows that the decode itself resets the store to zero frames.
    store.FrameCount = 5;
    const DecodeResult result = DecodeTextFile(BytePath(dir.File("none.txt")), store);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(store.FrameCount, 0);
  }
}

TEST(DecodeTextFile, LogThatCannotBeOpenedLeavesTheStoreAndNamesFileAndReason) {
  TempDir dir;
  for (const UnopenableLog& c : UnopenableLogs(dir, Frame(1, 0) + "\n")) {
    TelemetryStore store;
    store.FrameCount = 3;
    // A preset store, so the test can show that a failed open changes none of it.
    store.Frames.resize(4);
    store.Frames[1].BusTime = 42;
    StoreWatcher observer(store);
    const DecodeResult result = DecodeTextFile(BytePath(c.path), store, {&observer});
    EXPECT_FALSE(result.Opened) << c.path;
    ASSERT_TRUE(result.Error.has_value());
    // The error names the path, then ": ", then the reason from UnopenableLogs.
    EXPECT_EQ(result.Error->Text(), c.path + ": " + c.reason);
    EXPECT_EQ(store.FrameCount, 3);
    EXPECT_EQ(store.Frames[1].BusTime, 42);
    // Not even Started is sent when the file cannot be opened.
    EXPECT_TRUE(observer.events.empty());
  }
}

}  // namespace
}  // namespace kestrovan
