// Each decoded frame's receive time and stations, told to the listeners
// after FrameReceipts in the decode loop: from a text log's lines, or from
// an archive read as a log.
#include "archive/frame_receipts.h"

#include <gtest/gtest.h>

#include <sstream>

#include "archive/archive_log_stream.h"
#include "cli/decode_program.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

// What a listener after the receipts reads in its FrameDecoded.
class ReceiptRecorder final : public DecodeObserver {
 public:
  explicit ReceiptRecorder(const FrameReceipts& receipts) : receipts_(receipts) {}
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {
    const FrameReceipt& r = receipts_.Current();
    seen.push_back((r.Received ? FormatUtc(*r.Received) : "-") + " " + r.Stations);
  }
  void Finished() override {}
  std::vector<std::string> seen;

 private:
  const FrameReceipts& receipts_;
};

std::vector<std::string> ReceiptsOf(std::istream& in, FrameReceipts& receipts) {
  LogInput input;
  input.Adopt(in, BytePath("log"));
  ReceiptRecorder recorder(receipts);
  DecodeObserver* observers[] = {&receipts, &recorder};
  DecodeLog(input, observers);
  return recorder.seen;
}

TEST(FrameReceipts, ATextLogsTimesComeFromItsLinesAndItsStationIsTheOneGiven) {
  const std::string frame = testing::kExampleFrame;
  std::istringstream log("# pass, AOS 2026-12-01 23:59:00 UTC\n23:59:50 " + frame + "\n00:00:05 " +
                         frame + "\n" + frame + "\n2026-12-03T01:02:03+01:00 " + frame + "\n");
  FrameReceipts receipts(std::string("DL1ABC"), 2);
  EXPECT_EQ(ReceiptsOf(log, receipts),
            (std::vector<std::string>{"2026-12-01T23:59:50Z DL1ABC", "2026-12-02T00:00:05Z DL1ABC",
                                      "- DL1ABC", "2026-12-03T00:02:03Z DL1ABC"}));
  // The first two are kept (the window's frames); others read as unknown.
  ASSERT_EQ(receipts.KeptReceipts().size(), 2u);
  EXPECT_EQ(receipts.Kept(2).Received, 1796169605);
  EXPECT_EQ(receipts.Kept(3), FrameReceipt());

  // A new run starts afresh: no date from the last one, nothing kept.
  std::istringstream untimed("10:00:00 " + frame + "\n");
  FrameReceipts noStation;
  EXPECT_EQ(ReceiptsOf(untimed, noStation), (std::vector<std::string>{"- "}));
}

TEST(FrameReceipts, StationsAreNamedOnceInTheOrderTheyFirstReceivedTheFrame) {
  const struct {
    std::vector<std::optional<std::string>> stations;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"AA1"}, "AA1"},
      {{"BB2", "AA1"}, "BB2;AA1"},
      {{"AA1", std::nullopt, "AA1", "BB2", "AA1"}, "AA1;BB2"},
      {{"AA1", "AA10", "A"}, "AA1;AA10;A"},  // a name inside another is another name
      {{std::nullopt}, ""},
  };
  for (const auto& c : cases) {
    std::vector<ArchivedReception> receptions;
    for (const auto& station : c.stations) receptions.push_back({"log.txt", station, 1, {}});
    EXPECT_EQ(ReceiptOf(42, receptions), (FrameReceipt{42, c.expected})) << c.expected;
  }
}

TEST(FrameReceipts, AnArchiveReadAsALogTellsEachFramesTimeAndStations) {
  testing::TempDir dir;
  const std::string a = testing::EncodeFrame(testing::RawFrame{});
  testing::RawFrame other;
  other.wellNumber = 7;
  const std::string b = testing::EncodeFrame(other);
  testing::WriteFile(dir.File("one.txt"), "2026-12-01T10:00:00Z " + a + "\n" + b + "\n");
  testing::WriteFile(dir.File("two.txt"), "2026-12-01T09:59:59Z " + a + "\n");
  for (const auto& [station, log] : {std::pair{"AA1", "one.txt"}, std::pair{"BB2", "two.txt"}}) {
    ASSERT_EQ(testing::Decode({"--archive", dir.File("m.sqlite"), "--station", station,
                               "--no-report", dir.File(log)})
                  .exitCode,
              0);
  }
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::ReadOnly));
  ArchiveLogStream stream(archive, {}, ArchiveLogStream::Receipts::WithReceipts);
  std::istream in(&stream);
  FrameReceipts receipts(stream);
  EXPECT_EQ(ReceiptsOf(in, receipts),
            (std::vector<std::string>{"2026-12-01T09:59:59Z BB2;AA1", "- AA1"}));
}

}  // namespace
}  // namespace kestrovan
