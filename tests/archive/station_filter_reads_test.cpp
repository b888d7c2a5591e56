// Some stations' part of an archive: the frames at least one chosen station
// received, in archive order, as the view reads them (order, columns) and as
// the exports read them (the archive as a log); the same frames whichever
// way the archive answers which frames a station received.
#include "archive/station_filter_reads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "archive/archive_file_reads.h"
#include "archive/archive_import.h"
#include "archive/column_cache.h"
#include "archive/forwarded_reads.h"
#include "archive/held_archive.h"
#include "archive/mission_archive.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::TempDir;

constexpr UtcSeconds kTen = 20788 * kSecondsPerDay + 10 * 3600;  // 2026-12-01 10:00 UTC

// Frame i: BusTime i, the other fields from a fixed seed.
std::string FrameLine(int i) {
  return testing::SeededFrame(static_cast<unsigned>(i) + 1, static_cast<std::uint32_t>(i));
}

// Frames first..last, frame i received at kTen + 10 i.
std::string StampedLog(int first, int last) {
  std::string log;
  for (int i = first; i <= last; ++i) log += FormatUtc(kTen + 10 * i) + " " + FrameLine(i) + "\n";
  return log;
}

void Import(MissionArchive& archive, const std::string& log, const std::string& path,
            std::optional<std::string> station) {
  std::istringstream in(log);
  LogInput input;
  input.Adopt(in, BytePath(path));
  ImportSource source;
  source.LogPath = path;
  source.Station = std::move(station);
  ArchiveImport import(archive, source);
  DecodeObserver* observers[] = {&import};
  const DecodeResult result = DecodeLog(input, observers);
  import.RunEnded(result.Ok());
  ASSERT_FALSE(import.Error()) << import.Error()->Text();
}

// The BusTimes of a view's frames, in its order.
std::vector<int> BusTimes(ArchiveReads& reads, const ArchiveOrder& order) {
  const ArchiveRead<std::vector<double>> column = reads.Column(kBusTimeColumn, order.Size());
  EXPECT_FALSE(column.Error);
  return std::vector<int>(column.Value.begin(), column.Value.end());
}

// The reads of an archive, counting the whole reads (order, columns) made
// through them.
class CountingReads final : public ForwardedReads {
 public:
  explicit CountingReads(ArchiveReads& all) : ForwardedReads(all) {}
  int OrderReads = 0;
  int ColumnReads = 0;

  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override {
    ++OrderReads;
    return all_.LoadOrder(order);
  }
  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override {
    ++ColumnReads;
    return all_.Column(column, count);
  }
};

struct HeldColumn {
  std::vector<double> Values;
};
struct HeldFrames {
  std::vector<double> BusTimes;
  std::vector<double> ReceiveTimes;
};
using HeldCache = ColumnCache<HeldColumn, HeldFrames>;

HeldCache NewHeldCache() {
  return HeldCache({[](int) { return HeldColumn(); }, [] { return HeldFrames(); }});
}

// A channel some frames carry.
constexpr int kChannel = 3;

// A column as text, so that frames without a value compare ("-").
std::vector<std::string> Texts(const std::vector<double>& values) {
  std::vector<std::string> texts;
  for (const double value : values) texts.push_back(value == value ? std::to_string(value) : "-");
  return texts;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int i = first; i <= last; ++i) numbers.push_back(i);
  return numbers;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// DK0KSV hears frames 0..9 and, in a second log, 40..41; G4XYZ frames 5..14
// and frame 20 without a time on its line; a log of no station frames 30..31.
class StationFilterReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(writer.Open(BytePath(path), MissionArchive::Access::Writable));
    Import(writer, StampedLog(0, 9), "a.txt", "DK0KSV");
    Import(writer, StampedLog(5, 14) + FrameLine(20) + "\n", "b.txt", "G4XYZ");
    Import(writer, StampedLog(30, 31), "c.txt", std::nullopt);
    Import(writer, StampedLog(40, 41), "a2.txt", "DK0KSV");
    ASSERT_FALSE(reads.Open(BytePath(path), std::chrono::milliseconds(200)));
  }
  TempDir dir;
  std::string path = dir.File("mission.sqlite");
  MissionArchive writer;
  ArchiveFileReads reads;
};

TEST_F(StationFilterReadsTest, TheViewHoldsTheFramesTheChosenStationsReceivedInArchiveOrder) {
  struct Case {
    std::vector<std::string> stations;
    std::vector<int> busTimes;
    std::uint64_t timed;
  };
  const Case cases[] = {
      {{"DK0KSV"}, Joined(Range(0, 9), {40, 41}), 12},  // both its logs
      {{"G4XYZ"}, Joined(Range(5, 14), {20}), 10},      // the frame without a time last
      {{""}, {30, 31}, 2},                              // the station nobody named
      {{"DK0KSV", ""}, Joined(Range(0, 9), {30, 31, 40, 41}), 14},
      {{"G4XYZ", "DK0KSV"}, Joined(Range(0, 14), {40, 41, 20}), 17},
      {{"nobody"}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stations));
    StationFilterReads filter(reads, c.stations);
    ArchiveOrder order;
    ASSERT_FALSE(filter.LoadOrder(order).Error);
    EXPECT_EQ(BusTimes(filter, order), c.busTimes);
    EXPECT_EQ(order.TimedCount(), c.timed);

    // The file's own answer and the one made of every reception agree.
    const auto fast = reads.FramesReceivedBy(c.stations);
    const auto slow = reads.ArchiveReads::FramesReceivedBy(c.stations);
    ASSERT_FALSE(fast.Error);
    ASSERT_FALSE(slow.Error);
    EXPECT_EQ(fast.Value, slow.Value);
    EXPECT_EQ(fast.Value.size(), c.busTimes.size());

    // Read as a log (the exports), the same frames in the same order.
    const std::unique_ptr<FrameLineStream> stream = filter.FrameLines(nullptr);
    std::istream lines(stream.get());
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    std::vector<std::string> expected;
    for (const int i : c.busTimes) expected.push_back(FrameLine(i));
    EXPECT_EQ(read, expected);
  }
}

TEST_F(StationFilterReadsTest, OnlyTheChosenStationsImportsChangeTheView) {
  StationFilterReads filter(reads, {"DK0KSV"});
  ArchiveOrder order;
  ASSERT_FALSE(filter.LoadOrder(order).Error);
  struct Step {
    const char* what;
    std::string log;
    const char* station;
    ArchiveOrder::Change change;
    std::vector<int> busTimes;
  };
  const Step steps[] = {
      {"another station's later frames", StampedLog(50, 51), "G4XYZ", ArchiveOrder::Change::None,
       Joined(Range(0, 9), {40, 41})},
      {"the chosen station's later frames", StampedLog(60, 61), "DK0KSV",
       ArchiveOrder::Change::Appended, Joined(Range(0, 9), {40, 41, 60, 61})},
      // The archive's order is as it was; the view gains a frame inside it.
      {"the chosen station hears a frame only another had", StampedLog(12, 12), "DK0KSV",
       ArchiveOrder::Change::Reordered, Joined(Range(0, 9), {12, 40, 41, 60, 61})},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Import(writer, step.log, std::string(step.what) + ".txt", step.station);
    const ArchiveRead<ArchiveOrder::Change> look = filter.LoadOrder(order);
    ASSERT_FALSE(look.Error);
    EXPECT_EQ(look.Value, step.change);
    EXPECT_EQ(BusTimes(filter, order), step.busTimes);
  }
}

// A view that holds the whole archive lends it: each choice of stations
// picks its order and columns from it, reading neither again, and equals the
// choice made by reading them.
TEST_F(StationFilterReadsTest, AChoiceOverAHeldArchiveReadsNoOrderNorColumnAgain) {
  CountingReads counting(reads);
  HeldCache whole = NewHeldCache();
  ASSERT_FALSE(whole.Load(counting));
  ASSERT_FALSE(whole.FrameColumns(counting).Error);
  ASSERT_FALSE(whole.ChannelColumn(counting, kChannel).Error);
  HeldColumns<HeldColumn, HeldFrames> held(whole, counting);
  counting.OrderReads = 0;
  counting.ColumnReads = 0;

  const std::vector<std::string> choices[] = {
      {"DK0KSV"}, {"G4XYZ"}, {""}, {"G4XYZ", "DK0KSV"}, {"nobody"}};
  for (const std::vector<std::string>& stations : choices) {
    SCOPED_TRACE(::testing::PrintToString(stations));
    StationFilterReads lent(counting, stations, held);
    HeldCache chosen = NewHeldCache();
    ASSERT_FALSE(chosen.Load(lent));
    const auto busTimes = chosen.FrameColumns(lent);
    const auto values = chosen.ChannelColumn(lent, kChannel);
    ASSERT_FALSE(busTimes.Error);
    ASSERT_FALSE(values.Error);

    StationFilterReads own(reads, stations);
    ArchiveOrder order;
    ASSERT_FALSE(own.LoadOrder(order).Error);
    EXPECT_EQ(chosen.Order().Size(), order.Size());
    EXPECT_EQ(chosen.Order().TimedCount(), order.TimedCount());
    EXPECT_EQ(std::vector<int>(busTimes.Value->BusTimes.begin(), busTimes.Value->BusTimes.end()),
              BusTimes(own, order));
    const auto expected = own.Column(kChannel, order.Size());
    ASSERT_FALSE(expected.Error);
    EXPECT_EQ(Texts(values.Value->Values), Texts(expected.Value));
    EXPECT_EQ(counting.OrderReads, 0);
    EXPECT_EQ(counting.ColumnReads, 0);
  }

  // Another program's import is seen through the choice, and the held
  // archive follows it.
  StationFilterReads lent(counting, {"DK0KSV"}, held);
  StationFilterReads before(counting, {"G4XYZ"}, held);
  HeldCache chosen = NewHeldCache();
  ArchiveOrder beforeOrder;
  ASSERT_FALSE(chosen.Load(lent));
  ASSERT_FALSE(before.LoadOrder(beforeOrder).Error);
  ASSERT_FALSE(chosen.FrameColumns(lent).Error);
  Import(writer, StampedLog(60, 61), "later.txt", "DK0KSV");
  const ArchiveRead<ArchiveOrder::Change> look = chosen.Refresh(lent);
  ASSERT_FALSE(look.Error);
  EXPECT_EQ(look.Value, ArchiveOrder::Change::Appended);
  const auto busTimes = chosen.FrameColumns(lent);
  EXPECT_EQ(std::vector<int>(busTimes.Value->BusTimes.begin(), busTimes.Value->BusTimes.end()),
            Joined(Range(0, 9), {40, 41, 60, 61}));
  // The chosen frames' new values were read by id, the whole order once.
  EXPECT_EQ(counting.ColumnReads, 0);
  EXPECT_EQ(counting.OrderReads, 1);
  EXPECT_EQ(whole.Order().Size(), 22u);
  EXPECT_EQ(whole.FrameColumns(counting).Value->BusTimes.size(), 22u);

  // A choice whose order was picked before that change gives no values
  // until its order is read again: they would land on other frames.
  const auto stale = before.Column(kBusTimeColumn, beforeOrder.Size());
  EXPECT_TRUE(stale.Error);
  EXPECT_TRUE(stale.Busy);
  ASSERT_FALSE(before.LoadOrder(beforeOrder).Error);
  EXPECT_EQ(BusTimes(before, beforeOrder), Joined(Range(5, 14), {20}));
}

}  // namespace
}  // namespace kestrovan
