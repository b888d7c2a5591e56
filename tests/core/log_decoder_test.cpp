/*
 * Tests DecodeLogFile and DecodeLog from start to finish: which observer calls come and in what
 * order, how progress is reported across a long log, what an empty or unopenable log gives, and
 * how a read failure in the middle of a line is counted. Frames are built by Frame and heard by
 * FrameRecorder or by a local recorder. A failing disk is imitated by a stream buffer that throws
 * after its first read.
 */
#include "decoder/log_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <streambuf>

#include "support/frame_recorder.h"
#include "support/test_files.h"
#include "support/unopenable_logs.h"

namespace kestrovan {
namespace {

using testing::FrameRecorder;
using testing::kExampleFrame;
using testing::TempDir;
using testing::UnopenableLog;
using testing::UnopenableLogs;
using testing::WriteFile;

// Builds a frame line whose first three hex pairs hold busTime with the low byte first, followed
// by 30 zero digits, the well number as one pair and 12 more zeros. For busTime 10 the pairs are
// "0A0000".
std::string Frame(int busTime, int wellNumber) {
  char hex[64];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", busTime & 0xFF, (busTime >> 8) & 0xFF,
                busTime >> 16);
  std::string frame = std::string("kestrovan.org ") + hex + std::string(30, '0');
  char well[16];
  std::snprintf(well, sizeof well, "%02X", wellNumber);
  return frame + well + "000000000000";
}

TEST(DecodeLogFile, NotifiesStartedEachFrameAndFinishedInOrder) {
  TempDir dir;
  const std::string log = dir.File("pass.txt");
  WriteFile(log, "# pass\r\n" + Frame(10, 0) + "\r\nnoise\r\n" + Frame(20, 1) + "\r\n");
  FrameRecorder first, second;
  // Both observers get identical events, so each call reaches both of them.
  const DecodeResult result = DecodeLogFile(BytePath(log), {&first, &second});
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(first.FrameCount(), 2);
  EXPECT_EQ(first.frames[1].BusTime, 20);
  // The comment line and the noise line add no events, and frames are numbered from 1 in the order
  // of their frame lines.
  const std::vector<std::string> expected = {"started " + log, "frame 1 at 10", "frame 2 at 20",
                                             "finished"};
  EXPECT_EQ(first.events, expected);
  EXPECT_EQ(second.events, expected);
}

// A long log tells how far it has got while it is read, also for the frame
// lines past the frames the caller keeps, which send no FrameDecoded.
TEST(DecodeLogFile, ReportsProgressAsTheLogIsReadAlsoPastTheFramesKept) {
  TempDir dir;
  std::string log;
  // Each noise-and-frame pair is 7 + 66 = 73 bytes, so the log is 292000 bytes, a little over four
  // 64 KiB chunks.
  for (int i = 1; i <= 4000; ++i) log += "noise\r\n" + Frame(i, i) + "\r\n";
  WriteFile(dir.File("long.txt"), log);

  struct ProgressRecorder : DecodeObserver {
    void Started(const BytePath&) override { events.push_back({"started", 0, 0}); }
    void FrameDecoded(std::uint64_t, const FrameRecord&) override { ++framesDecoded; }
    void Progress(const LogCounts& counts) override {
      events.push_back({"progress", counts.FrameLines, counts.BytesRead});
    }
    void Finished() override { events.push_back({"finished", 0, 0}); }
    struct Event {
      std::string what;
      std::uint64_t frameLines, bytesRead;
    };
    std::vector<Event> events;
    std::uint64_t framesDecoded = 0;
  } recorder;
  DecodeOptions options;
  // With MaxFrames at 999, the other 3001 frame lines are counted in FramesLeftOut and never reach
  // FrameDecoded.
  options.MaxFrames = 999;
  DecodeObserver* observers[] = {&recorder};
  const DecodeResult result = DecodeLogFile(BytePath(dir.File("long.txt")), observers, options);
  ASSERT_EQ(result.Counts.FrameLines, 4000u);
  EXPECT_EQ(result.Counts.FramesLeftOut, 4000u - 999);
  EXPECT_EQ(recorder.framesDecoded, 999u);

  const auto& events = recorder.events;
  // Here log.size() / 65536 is 4, so at least four progress events must come between started and
  // finished.
  ASSERT_GE(events.size(), 2u + log.size() / (64 * 1024));  // about once per 64 KiB chunk
  EXPECT_EQ(events.front().what, "started");
  EXPECT_EQ(events.back().what, "finished");
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].what, "progress");
    // Both counts must rise strictly from one progress event to the next; the first only has to be
    // above zero.
    EXPECT_GT(events[i].frameLines, i == 1 ? 0u : events[i - 1].frameLines);
    EXPECT_GT(events[i].bytesRead, i == 1 ? 0u : events[i - 1].bytesRead);
  }
  // The last chunk is reported, with every frame line but those of that chunk.
  const auto& last = events[events.size() - 2];
  EXPECT_EQ(last.bytesRead, log.size());
  // At 73 bytes per pair this gives 65536 / 73 = 897 frame lines per chunk. That is the most the
  // last report may fall short of 4000.
  const std::uint64_t linesPerChunk = 64 * 1024 / (log.size() / 4000);
  EXPECT_GT(last.frameLines, options.MaxFrames);
  EXPECT_GE(last.frameLines + linesPerChunk, 4000u);
}

TEST(DecodeLogFile, LogWithoutFramesEndsWithNone) {
  TempDir dir;
  // The three cases are an empty file, a comment only, and line ends only. Each must give just
  // started and finished.
  for (const std::string content : {"", "# nothing here\r\n", "\r\n\r\n"}) {
    WriteFile(dir.File("none.txt"), content);
    FrameRecorder recorder;
    const DecodeResult result = DecodeLogFile(BytePath(dir.File("none.txt")), {&recorder});
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Counts.FrameLines, 0u);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"started " + dir.File("none.txt"), "finished"}));
  }
}

TEST(DecodeLogFile, LogThatCannotBeOpenedIsHeardByNoOneAndNamesFileAndReason) {
  TempDir dir;
  // UnopenableLogs pairs each path with the reason text that its error must end with.
  for (const UnopenableLog& c : UnopenableLogs(dir, Frame(1, 0) + "\n")) {
    FrameRecorder recorder;
    const DecodeResult result = DecodeLogFile(BytePath(c.path), {&recorder});
    EXPECT_FALSE(result.Opened) << c.path;
    ASSERT_TRUE(result.Error.has_value());
    EXPECT_EQ(result.Error->Text(), c.path + ": " + c.reason);
    // A log that cannot be opened does not even send Started.
    EXPECT_TRUE(recorder.events.empty());
  }
}

// Hands out its bytes in one read, as a disk does before its next sector
// fails; every read after that fails.
class OneReadThenFailure : public std::streambuf {
 public:
  explicit OneReadThenFailure(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  // The first xsgetn hands over as many bytes as fit. Any later xsgetn, and any underflow, throws
  // as a failed disk read would.
  std::streamsize xsgetn(char* into, std::streamsize size) override {
    if (served_) throw std::ios_base::failure("read error");
    served_ = true;
    const auto count = std::min<std::streamsize>(size, static_cast<std::streamsize>(bytes_.size()));
    std::copy_n(bytes_.data(), count, into);
    return count;
  }
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string bytes_;
  bool served_ = false;
};

TEST(DecodeLog, ALineCutByAFailedReadIsNotTakenAsTheLogsHalfLastLine) {
  const std::string second = Frame(20, 1);
  // The stream holds one whole frame line and half of a second line with no line end, then fails.
  OneReadThenFailure disk(Frame(10, 0) + "\r\n" + second.substr(0, second.size() / 2));
  std::istream stream(&disk);
  LogInput log;
  log.Adopt(stream, BytePath("pass.txt"));
  FrameRecorder observer;
  DecodeObserver* observers[] = {&observer};
  const DecodeResult result = DecodeLog(log, observers);
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"started pass.txt", "frame 1 at 10", "finished"}));
  EXPECT_TRUE(result.Error.has_value());
  EXPECT_EQ(result.Counts.FrameLines, 1u);
  // The stream failed rather than ended, so the half line is neither counted as a frame line nor
  // flagged as a partial last line.
  EXPECT_FALSE(result.EndsInPartialFrameLine);
}

}  // namespace
}  // namespace kestrovan
