// The columns a view of an archive keeps: frames another program adds at the
// end grow them, any other change drops them, a failed read is told and
// tried again, and a snapshot handed out never changes under its holder.
// The archive here is a small one in memory behind the same reads a file
// answers, so that each read can be made to fail.
#include "archive/column_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kestrovan {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr int kChannel = 16;

struct TestColumn {
  int Channel = -1;
  std::vector<double> Values;
};

struct TestFrames {
  std::vector<double> BusTimes;
  std::vector<double> ReceiveTimes;
};

using Cache = ColumnCache<TestColumn, TestFrames>;

Cache NewCache() {
  return Cache({[](int channel) {
                  TestColumn column;
                  column.Channel = channel;
                  return column;
                },
                [] { return TestFrames(); }});
}

// One frame of the archive: its id, receive time, the test channel's value
// (NaN: not carried) and its BusTime.
struct Row {
  std::int64_t Id = 0;
  std::optional<UtcSeconds> Received;
  double Value = kNone;
  double BusTime = 0;
};

// The reads that can be made to fail.
enum class Failing { Nothing, Changed, LoadOrder, Column, ValuesOf };

// An archive in memory. Each Add is a commit another program made.
class MemoryArchive final : public ArchiveReads {
 public:
  void Add(Row row) {
    rows_.push_back(row);
    ++version_;
  }
  // A commit that changed no frame (a log row's counts, say).
  void Touch() { ++version_; }
  void Fail(Failing read, bool busy = false) {
    failing_ = read;
    busy_ = busy;
  }
  int WholeColumnReads() const { return wholeColumnReads_; }

  // The test channel's values in archive order, as a whole read gives them.
  std::vector<double> Values() const {
    std::vector<double> values;
    for (const Row& row : Ordered()) values.push_back(row.Value);
    return values;
  }

  const BytePath& Path() const override { return path_; }

  ArchiveRead<bool> Changed() override {
    if (auto failed = Failed<bool>(Failing::Changed)) return *failed;
    ArchiveRead<bool> read;
    read.Value = seen_ != version_;
    seen_ = version_;
    return read;
  }

  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override {
    if (auto failed = Failed<ArchiveOrder::Change>(Failing::LoadOrder)) return *failed;
    seen_ = version_;
    std::vector<std::int64_t> ids;
    std::vector<UtcSeconds> times;
    for (const Row& row : Ordered()) {
      ids.push_back(row.Id);
      if (row.Received) times.push_back(*row.Received);
    }
    ArchiveRead<ArchiveOrder::Change> read;
    read.Value = order.Adopt(std::move(ids), std::move(times));
    return read;
  }

  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override {
    if (auto failed = Failed<std::vector<double>>(Failing::Column)) return *failed;
    ++wholeColumnReads_;
    ArchiveRead<std::vector<double>> read;
    for (const Row& row : Ordered()) read.Value.push_back(ValueOf(row, column));
    read.Value.resize(std::min<std::size_t>(read.Value.size(), count));
    return read;
  }

  ArchiveRead<std::vector<double>> ValuesOf(int column,
                                            std::span<const std::int64_t> ids) override {
    if (auto failed = Failed<std::vector<double>>(Failing::ValuesOf)) return *failed;
    ArchiveRead<std::vector<double>> read;
    for (const std::int64_t id : ids) {
      const auto row =
          std::find_if(rows_.begin(), rows_.end(), [id](const Row& r) { return r.Id == id; });
      read.Value.push_back(row == rows_.end() ? kNone : ValueOf(*row, column));
    }
    return read;
  }

  ArchiveRead<std::optional<ArchivedFrame>> FrameWithId(std::int64_t) override { return {}; }
  ArchiveRead<std::vector<ArchivedReception>> ReceptionsOf(std::int64_t) override { return {}; }
  ArchiveRead<std::uint64_t> LogCount() override { return {}; }
  ArchiveRead<Receptions> AllReceptions() override { return {}; }
  // The cache never reads the frames as a log's lines.
  std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet*) override { return nullptr; }

 private:
  // Archive order: frames with a receive time by it, then the others by id.
  std::vector<Row> Ordered() const {
    std::vector<Row> rows = rows_;
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return std::make_tuple(!a.Received, a.Received.value_or(0), a.Id) <
             std::make_tuple(!b.Received, b.Received.value_or(0), b.Id);
    });
    return rows;
  }

  static double ValueOf(const Row& row, int column) {
    return column == kBusTimeColumn ? row.BusTime : row.Value;
  }

  template <class T>
  std::optional<ArchiveRead<T>> Failed(Failing read) {
    if (failing_ != read) return std::nullopt;
    ArchiveRead<T> failed;
    failed.Error = FileError{path_, busy_ ? "database is locked" : "disk I/O error"};
    failed.Busy = busy_;
    return failed;
  }

  BytePath path_{"mission.sqlite"};
  std::vector<Row> rows_;
  int version_ = 0;
  int seen_ = -1;
  Failing failing_ = Failing::Nothing;
  bool busy_ = false;
  int wholeColumnReads_ = 0;
};

// A column as text, so that frames without a value compare ("-").
std::vector<std::string> Shown(const std::vector<double>& values) {
  std::vector<std::string> shown;
  for (const double value : values)
    shown.push_back(std::isnan(value) ? "-" : std::to_string(value));
  return shown;
}

// Three frames received at 100, 200 and 300 s, and one without a time.
void FillThreeAndOneUntimed(MemoryArchive& archive) {
  archive.Add({1, 100, 1.5, 10});
  archive.Add({2, 200, kNone, 20});
  archive.Add({3, 300, 3.5, 30});
  archive.Add({4, std::nullopt, 4.5, 40});
}

// Each change another program can make, and what the columns become: after
// frames added at the end only they are read; after any other change the
// columns are read whole. Either way a column equals the archive's, and a
// snapshot taken before the change is as it was.
TEST(ColumnCache, ChangesGrowOrDropTheColumnsAndLeaveOldSnapshotsAsTheyWere) {
  struct Case {
    const char* what;
    std::vector<Row> added;  // none: a commit that changed no frame
    ArchiveOrder::Change change;
  };
  const Case cases[] = {
      {"nothing new", {}, ArchiveOrder::Change::None},
      {"a frame without a time, after the last",
       {{5, std::nullopt, 5.5, 50}},
       ArchiveOrder::Change::Appended},
      {"two frames without a time and no value",
       {{5, std::nullopt, kNone, 50}, {6, std::nullopt, 6.5, 60}},
       ArchiveOrder::Change::Appended},
      {"a timed frame, before the untimed one",
       {{5, 400, 5.5, 50}},
       ArchiveOrder::Change::Reordered},
      {"a frame before the first", {{5, 50, 5.5, 50}}, ArchiveOrder::Change::Reordered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryArchive archive;
    FillThreeAndOneUntimed(archive);
    Cache cache = NewCache();
    ASSERT_FALSE(cache.Load(archive));
    const auto column = cache.ChannelColumn(archive, kChannel).Value;
    const auto frames = cache.FrameColumns(archive).Value;
    const std::vector<std::string> columnBefore = Shown(column->Values);
    const std::vector<std::string> busTimesBefore = Shown(frames->BusTimes);
    const int wholeReads = archive.WholeColumnReads();

    if (c.added.empty()) archive.Touch();
    for (const Row& row : c.added) archive.Add(row);
    const ArchiveRead<ArchiveOrder::Change> look = cache.Refresh(archive);
    ASSERT_TRUE(look) << look.Error->Text();
    EXPECT_EQ(look.Value, c.change);

    const auto columnAfter = cache.ChannelColumn(archive, kChannel);
    const auto framesAfter = cache.FrameColumns(archive);
    ASSERT_TRUE(columnAfter && framesAfter);
    EXPECT_EQ(Shown(columnAfter.Value->Values), Shown(archive.Values()));
    EXPECT_EQ(columnAfter.Value->Channel, kChannel);
    EXPECT_EQ(framesAfter.Value->BusTimes.size(), cache.Order().Size());
    EXPECT_EQ(framesAfter.Value->ReceiveTimes.size(), cache.Order().Size());
    // The frame at each position has its own BusTime (ten times its id) and
    // receive time.
    for (std::uint64_t i = 0; i < cache.Order().Size(); ++i) {
      EXPECT_EQ(framesAfter.Value->BusTimes[i], 10.0 * static_cast<double>(cache.Order().IdAt(i)));
      const auto received = cache.Order().ReceivedAt(i);
      EXPECT_EQ(Shown({framesAfter.Value->ReceiveTimes[i]}),
                Shown({received ? static_cast<double>(*received) : kNone}));
    }
    const bool readWholeAgain = c.change == ArchiveOrder::Change::Reordered;
    EXPECT_EQ(archive.WholeColumnReads(), wholeReads + (readWholeAgain ? 2 : 0));
    // The chart may still draw the old ones.
    EXPECT_EQ(Shown(column->Values), columnBefore);
    EXPECT_EQ(Shown(frames->BusTimes), busTimesBefore);
    EXPECT_EQ(columnAfter.Value == column, c.change == ArchiveOrder::Change::None);
  }
}

// A read that fails is told as "PATH: reason" and keeps nothing wrong: the
// order stays the one before, a column without values is not kept, and the
// next look or ask reads again and gets it right.
TEST(ColumnCache, AFailedReadIsToldAndReadAgain) {
  struct Case {
    const char* what;
    Failing read;
    bool busy;
    const char* told;  // "" : nothing is told
  };
  const Case cases[] = {
      {"looking for changes, busy", Failing::Changed, true, "mission.sqlite: database is locked"},
      {"the order", Failing::LoadOrder, false, "mission.sqlite: disk I/O error"},
      {"the new frames' values", Failing::ValuesOf, false, ""},
      {"the whole column", Failing::Column, false, "mission.sqlite: disk I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryArchive archive;
    FillThreeAndOneUntimed(archive);
    Cache cache = NewCache();
    ASSERT_FALSE(cache.Load(archive));
    if (c.read != Failing::Column) {
      ASSERT_TRUE(cache.ChannelColumn(archive, kChannel));
      ASSERT_TRUE(cache.FrameColumns(archive));
    }
    archive.Add({5, std::nullopt, 5.5, 50});
    archive.Fail(c.read, c.busy);

    const ArchiveRead<ArchiveOrder::Change> look = cache.Refresh(archive);
    const auto column = cache.ChannelColumn(archive, kChannel);
    const bool lookFailed = c.read == Failing::Changed || c.read == Failing::LoadOrder;
    EXPECT_EQ(!look, lookFailed);
    EXPECT_EQ(look.Busy, c.busy);
    const FileResult& told = lookFailed ? look.Error : column.Error;
    EXPECT_EQ(told ? told->Text() : "", c.told);
    // What the view shows stays whole: as many values as frames in the order.
    EXPECT_EQ(cache.Order().Size(), lookFailed ? 4u : 5u);
    EXPECT_EQ(column.Value->Values.size(), cache.Order().Size());

    archive.Fail(Failing::Nothing);
    EXPECT_TRUE(cache.Refresh(archive));
    EXPECT_EQ(cache.Order().Size(), 5u);
    const auto again = cache.ChannelColumn(archive, kChannel);
    ASSERT_TRUE(again) << again.Error->Text();
    EXPECT_EQ(Shown(again.Value->Values), Shown(archive.Values()));
    EXPECT_EQ(Shown(cache.FrameColumns(archive).Value->BusTimes), Shown({10, 20, 30, 40, 50}));
  }
}

// A failed first read of an archive leaves the cache as it was: another
// archive's order is not half replaced.
TEST(ColumnCache, AFailedLoadKeepsTheArchiveBefore) {
  MemoryArchive first;
  FillThreeAndOneUntimed(first);
  Cache cache = NewCache();
  ASSERT_FALSE(cache.Load(first));
  const auto column = cache.ChannelColumn(first, kChannel).Value;
  MemoryArchive second;
  second.Fail(Failing::LoadOrder);
  const FileResult error = cache.Load(second);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Text(), "mission.sqlite: disk I/O error");
  EXPECT_EQ(cache.Order().Size(), 4u);
  EXPECT_EQ(cache.ChannelColumn(first, kChannel).Value, column);
}

}  // namespace
}  // namespace kestrovan
