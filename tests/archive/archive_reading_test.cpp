// Reading an archive as the window does: its summary, positions in archive
// order, receive times, who received a frame, and noticing another program's
// imports; never changing the file while reading it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <istream>
#include <memory>
#include <sstream>

#include "archive/archive_file_reads.h"
#include "archive/archive_import.h"
#include "archive/archive_order.h"
#include "archive/archive_summary.h"
#include "archive/frame_lines_by_id.h"
#include "archive/mission_archive.h"
#include "cli/decode_program.h"
#include "support/archive_import.h"
#include "support/frame_encoder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::ReadFile;
using testing::TempDir;

constexpr UtcSeconds kDecember1 = 20788 * kSecondsPerDay;  // 2026-12-01T00:00:00Z
constexpr UtcSeconds kTen = kDecember1 + 10 * 3600;        // 10:00:00 that day

// Frame i of the tests: BusTime i, the other fields from a fixed seed.
std::string FrameLine(int i) {
  return testing::SeededFrame(static_cast<unsigned>(i) + 1, static_cast<std::uint32_t>(i));
}

// A log stamped with ISO date-times: frames `first`..`last`, frame i
// received at kTen + 10 i.
std::string StampedLog(int first, int last) {
  std::string log;
  for (int i = first; i <= last; ++i) log += FormatUtc(kTen + 10 * i) + " " + FrameLine(i) + "\n";
  return log;
}

void Import(MissionArchive& archive, const std::string& log, const std::string& path,
            const std::string& station) {
  const std::string error = testing::ImportLogInto(archive, log, path, station);
  ASSERT_TRUE(error.empty()) << error;
}

// Two stations' overlapping passes: A hears frames 0..9, B frames 5..14, and
// B also a frame 20 with no time on its line.
class ArchiveReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MissionArchive writer;
    ASSERT_FALSE(writer.Open(BytePath(path), MissionArchive::Access::Writable));
    Import(writer, StampedLog(0, 9), "a.txt", "DK0KSV");
    Import(writer, StampedLog(5, 14) + FrameLine(20) + "\n", "b.txt", "G4XYZ");
  }
  TempDir dir;
  std::string path = dir.File("mission.sqlite");
};

TEST_F(ArchiveReadingTest, SummaryCountsFramesLogsAndTheFirstAndLastReceiveTime) {
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  const ArchiveSummary summary = SummariseArchive(archive);
  EXPECT_EQ(summary.Frames, 16u);
  EXPECT_EQ(summary.Logs, 2u);
  EXPECT_EQ(summary.Timed, 15u);
  EXPECT_EQ(summary.FirstReceived, kTen);
  EXPECT_EQ(summary.LastReceived, kTen + 140);
  EXPECT_EQ(ArchiveSummaryText(BytePath(path), summary),
            "mission.sqlite: 16 frames from 2 logs, first received 2026-12-01 10:00 UTC, "
            "last received 2026-12-01 10:02 UTC, 1 without a receive time");
  // The loaded order tells the same without asking the archive again.
  ArchiveOrder order;
  order.Load(archive);
  EXPECT_EQ(SummariseArchive(archive, order), summary);
}

TEST(ArchiveSummaryText, SaysWhatTheArchiveHoldsInEveryCase) {
  struct Case {
    const char* path;
    ArchiveSummary summary;
    const char* text;
  };
  const UtcSeconds last = kDecember1 + 92 * kSecondsPerDay + 18 * 3600 + 40 * 60 + 59;
  const Case cases[] = {
      {"/home/op/mission.sqlite",
       {523456, 48, 523456, kTen + 14 * 60 + 30, last},
       "mission.sqlite: 523456 frames from 48 logs, first received 2026-12-01 10:14 UTC, "
       "last received 2027-03-03 18:40 UTC"},
      {"m.sqlite",
       {1, 1, 1, kTen, kTen},
       "m.sqlite: 1 frame from 1 log, first received 2026-12-01 10:00 UTC, "
       "last received 2026-12-01 10:00 UTC"},
      {"dir/m.db", {10, 2, 0, {}, {}}, "m.db: 10 frames from 2 logs, none with a receive time"},
      {"m.sqlite",
       {10, 3, 7, kTen, kTen + 60},
       "m.sqlite: 10 frames from 3 logs, first received 2026-12-01 10:00 UTC, "
       "last received 2026-12-01 10:01 UTC, 3 without a receive time"},
      {"m.sqlite", {0, 0, 0, {}, {}}, "m.sqlite: 0 frames from 0 logs"},
      {"m.sqlite", {0, 1, 0, {}, {}}, "m.sqlite: 0 frames from 1 log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveSummaryText(BytePath(c.path), c.summary), c.text) << c.path;
  }
}

TEST(ArchiveSummaryText, AnEmptyArchiveAndOneWithoutTimes) {
  TempDir dir;
  MissionArchive writer;
  ASSERT_FALSE(writer.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  EXPECT_EQ(ArchiveSummaryText(writer.Path(), SummariseArchive(writer)),
            "m.sqlite: 0 frames from 0 logs");
  Import(writer, FrameLine(1) + "\n" + FrameLine(2) + "\n", "a.txt", "DK0KSV");
  EXPECT_EQ(ArchiveSummaryText(writer.Path(), SummariseArchive(writer)),
            "m.sqlite: 2 frames from 1 log, none with a receive time");
  ArchiveOrder order;
  order.Load(writer);
  EXPECT_EQ(order.Size(), 2u);
  EXPECT_EQ(order.TimedCount(), 0u);
  EXPECT_FALSE(order.PositionNearest(kTen));
  EXPECT_EQ(order.ReceiveSeconds(0, 5), std::vector<std::optional<double>>(2));
}

TEST_F(ArchiveReadingTest, PositionsInArchiveOrderGiveTheSameFramesAsPagesDo) {
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  ArchiveOrder order;
  order.Load(archive);
  ASSERT_EQ(order.Size(), 16u);
  EXPECT_EQ(order.TimedCount(), 15u);
  const std::vector<ArchivedFrame> pages = archive.Frames(0, 100);
  for (std::uint64_t i = 0; i < order.Size(); ++i) {
    const auto frame = order.FrameAt(archive, i);
    ASSERT_TRUE(frame) << i;
    EXPECT_EQ(frame->FrameHex, pages[i].FrameHex) << i;
    EXPECT_EQ(frame->ReceivedUtc, pages[i].ReceivedUtc) << i;
    EXPECT_EQ(order.ReceivedAt(i),
              i < 15 ? std::optional<UtcSeconds>(kTen + 10 * i) : std::nullopt);
  }
  EXPECT_FALSE(order.FrameAt(archive, 16));
  // BusTime i was given to frame i; the untimed frame 20 comes last.
  std::vector<std::optional<double>> busTimes;
  for (int i = 0; i < 15; ++i) busTimes.push_back(i);
  busTimes.push_back(20);
  EXPECT_EQ(archive.BusTimeColumn(0, 16), busTimes);
  EXPECT_EQ(archive.BusTimeColumn(14, 5), (std::vector<std::optional<double>>{14.0, 20.0}));

  const std::vector<std::optional<double>> times = order.ReceiveSeconds(13, 10);
  EXPECT_EQ(times, (std::vector<std::optional<double>>{double(kTen + 130), double(kTen + 140),
                                                       std::nullopt}));
  EXPECT_TRUE(order.ReceiveSeconds(16, 3).empty());
  EXPECT_EQ(order.ReceiveSeconds(0, 16).size(), 16u);
}

TEST_F(ArchiveReadingTest, StationsThatReceivedTheFrameAtAPosition) {
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  ArchiveOrder order;
  order.Load(archive);
  auto stations = [&](std::uint64_t position) {
    std::vector<std::string> calls;
    for (const ArchivedReception& r : order.ReceptionsAt(archive, position)) {
      calls.push_back(r.Station.value_or("?"));
    }
    return calls;
  };
  EXPECT_EQ(stations(0), (std::vector<std::string>{"DK0KSV"}));
  EXPECT_EQ(stations(7), (std::vector<std::string>{"DK0KSV", "G4XYZ"}));
  EXPECT_EQ(stations(14), (std::vector<std::string>{"G4XYZ"}));
  EXPECT_EQ(stations(15), (std::vector<std::string>{"G4XYZ"}));
  EXPECT_TRUE(stations(16).empty());
}

TEST_F(ArchiveReadingTest, PositionNearestAReceiveTime) {
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  ArchiveOrder order;
  order.Load(archive);
  const std::pair<UtcSeconds, std::uint64_t> cases[] = {
      {kDecember1, 0},     // before the first
      {kTen, 0},           // the first itself
      {kTen + 50, 5},      // exactly a frame
      {kTen + 54, 5},      // nearer the earlier
      {kTen + 55, 5},      // half way: the earlier
      {kTen + 56, 6},      // nearer the later
      {kTen + 140, 14},    // the last with a time (not the untimed one after it)
      {kTen + 86400, 14},  // long after
  };
  for (const auto& [time, position] : cases) {
    EXPECT_EQ(order.PositionNearest(time), position) << FormatUtc(time);
  }
  // The text a user types leads there too.
  EXPECT_EQ(order.PositionNearest(*ParseUtcMoment("2026-12-01 10:01")), 6u);
}

TEST(ArchiveReadingTimes, UtcMomentsAUserTypes) {
  const std::pair<const char*, std::optional<UtcSeconds>> cases[] = {
      {"2026-12-01 10:14", kDecember1 + 10 * 3600 + 14 * 60},
      {"2026-12-01T10:14", kDecember1 + 10 * 3600 + 14 * 60},
      {"2026-12-01 10:14:30", kDecember1 + 10 * 3600 + 14 * 60 + 30},
      {"2026-12-01T10:14:30Z", kDecember1 + 10 * 3600 + 14 * 60 + 30},
      {"  2026-12-01 10:14 UTC ", kDecember1 + 10 * 3600 + 14 * 60},
      {"2026-12-01", kDecember1},
      {"2024-02-29 23:59:59", 19782 * kSecondsPerDay + 86399},
      {"2026-12-01 10", std::nullopt},
      {"2026-12-01 10:1", std::nullopt},
      {"2026-12-01 24:00", std::nullopt},
      {"2026-12-01 10:60", std::nullopt},
      {"2026-12-01 10:14:60", std::nullopt},
      {"2026-12-01 10:14:30.5", std::nullopt},
      {"2026-12-01 10:14+02:00", std::nullopt},
      {"2026-12-01x10:14", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"10:14", std::nullopt},
      {"12345", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseUtcMoment(text), expected) << text;
  EXPECT_EQ(FormatUtcMinute(kDecember1 + 10 * 3600 + 14 * 60 + 59), "2026-12-01 10:14");
  EXPECT_EQ(ParseArchiveUtc("2026-12-01T10:14:59Z"), kDecember1 + 10 * 3600 + 14 * 60 + 59);
}

TEST_F(ArchiveReadingTest, AnotherConnectionsImportIsNoticedOnce) {
  MissionArchive reader;
  ASSERT_FALSE(reader.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  EXPECT_FALSE(reader.Changed());
  ArchiveOrder order;
  order.Load(reader);

  MissionArchive writer;
  ASSERT_FALSE(writer.Open(BytePath(path), MissionArchive::Access::Writable));
  Import(writer, StampedLog(30, 31), "c.txt", "VK2ABC");
  EXPECT_TRUE(reader.Changed());
  EXPECT_FALSE(reader.Changed());
  order.Load(reader);
  EXPECT_EQ(order.Size(), 18u);
  EXPECT_EQ(order.ReceivedAt(16), kTen + 310);

  // The batch decoder, another process, importing as during a pass.
  const std::string log = dir.File("d.txt");
  testing::WriteFile(log, StampedLog(40, 42));
  const testing::ProgramResult result =
      testing::Decode({"--no-report", "--archive", path, "--station", "DK0KSV", log});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(reader.Changed());
  EXPECT_EQ(SummariseArchive(reader).Frames, 21u);
}

// The window's reads of an archive file answer while another program holds
// the file whole: each says why with the archive's name, and that it was
// only busy, so that the window's next look tries again. The file's reads
// answer as the columns and frames they stand for.
TEST_F(ArchiveReadingTest, TheFilesReadsAnswerAndABusyArchiveIsToldAsBusy) {
  // A writer of an archive in rollback-journal mode (a copy, say) keeps
  // every reader out while it commits; a WAL archive's writer never does.
  SqliteDatabase(path, SqliteAccess::ReadWrite).Execute("PRAGMA journal_mode=DELETE");
  ArchiveFileReads reads;
  ASSERT_FALSE(reads.Open(BytePath(path), std::chrono::milliseconds(50)));
  ArchiveOrder order;
  ASSERT_TRUE(reads.LoadOrder(order));
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  std::vector<double> expected;
  for (const auto& value : archive.ChannelColumn(16, 0, order.Size())) {
    expected.push_back(value.value_or(-1));
  }
  auto shown = [](std::vector<double> values) {
    for (double& value : values) value = std::isnan(value) ? -1 : value;
    return values;
  };
  EXPECT_EQ(shown(reads.Column(16, order.Size()).Value), expected);
  const std::int64_t ids[] = {order.IdAt(3), order.IdAt(0)};
  EXPECT_EQ(shown(reads.ValuesOf(16, ids).Value), (std::vector<double>{expected[3], expected[0]}));
  EXPECT_EQ(reads.FrameWithId(order.IdAt(2)).Value->FrameHex, order.FrameAt(archive, 2)->FrameHex);
  EXPECT_EQ(reads.ReceptionsOf(order.IdAt(7)).Value.size(), 2u);
  EXPECT_EQ(reads.LogCount().Value, 2u);
  {
    SqliteDatabase other(path, SqliteAccess::ReadWrite);
    other.Execute("BEGIN EXCLUSIVE");
    const ArchiveRead<std::vector<double>> read = reads.Column(16, order.Size());
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.Busy);
    EXPECT_EQ(read.Error->Text(), path + ": database is locked");
    EXPECT_EQ(read.Value.size(), 0u);
  }
  EXPECT_TRUE(reads.Column(16, order.Size()));
}

// While a station follows its pass the order only grows at its end, and the
// window need read no more than the new frames; anything else is told apart.
TEST(ArchiveOrderChange, AppendedFramesAreToldApartFromAReorderedArchive) {
  TempDir dir;
  const BytePath path(dir.File("m.sqlite"));
  MissionArchive writer;
  ASSERT_FALSE(writer.Open(path, MissionArchive::Access::Writable));
  Import(writer, StampedLog(10, 19), "a.txt", "DK0KSV");
  MissionArchive reader;
  ASSERT_FALSE(reader.Open(path, MissionArchive::Access::ReadOnly));
  ArchiveOrder order;
  EXPECT_EQ(order.Load(reader), ArchiveOrder::Change::Appended);
  EXPECT_EQ(order.Load(reader), ArchiveOrder::Change::None);

  struct Step {
    const char* what;
    std::string log;
    const char* path;
    const char* station;
    ArchiveOrder::Change change;
  };
  const Step steps[] = {
      {"later frames", StampedLog(20, 22), "b.txt", "DK0KSV", ArchiveOrder::Change::Appended},
      {"the same log again", StampedLog(20, 22), "b.txt", "DK0KSV", ArchiveOrder::Change::None},
      {"frames before the last", StampedLog(5, 6), "c.txt", "G4XYZ",
       ArchiveOrder::Change::Reordered},
      {"a frame without a time", FrameLine(40) + "\n", "d.txt", "G4XYZ",
       ArchiveOrder::Change::Appended},
      {"a timed frame goes before it", StampedLog(30, 30), "e.txt", "G4XYZ",
       ArchiveOrder::Change::Reordered},
      {"an earlier reception of a frame", FormatUtc(kTen + 100) + " " + FrameLine(15) + "\n",
       "f.txt", "VK2ABC", ArchiveOrder::Change::Reordered},
      {"an earlier reception of the last timed frame, which keeps its place",
       FormatUtc(kTen + 250) + " " + FrameLine(30) + "\n", "h.txt", "OE3XYZ",
       ArchiveOrder::Change::Reordered},
      {"the frame without a time gets one, and stays last",
       FormatUtc(kTen + 1000) + " " + FrameLine(40) + "\n", "g.txt", "VK2ABC",
       ArchiveOrder::Change::Reordered},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = order.Size();
    Import(writer, step.log, step.path, step.station);
    EXPECT_EQ(order.Load(reader), step.change) << step.what;
    // What a follower reads of the new frames alone is what the whole column says.
    const std::uint64_t first = step.change == ArchiveOrder::Change::Appended ? before : 0;
    EXPECT_EQ(order.ChannelValues(reader, 16, first, 100),
              reader.ChannelColumn(16, first, order.Size()))
        << step.what;
    EXPECT_EQ(order.BusTimes(reader, first, 100), reader.BusTimeColumn(first, order.Size()))
        << step.what;
  }
}

// Every line a stream of frames hands the decode loop, and why it ended early.
struct StreamedLines {
  std::vector<std::string> Lines;
  std::string Failure;
};

StreamedLines ReadAll(std::unique_ptr<FrameLineStream> stream) {
  StreamedLines read;
  std::istream in(stream.get());
  for (std::string line; std::getline(in, line);) read.Lines.push_back(line);
  read.Failure = stream->Failure();
  return read;
}

// Frames picked by id come as the lines the whole archive's stream gives
// them, in the order asked, from a file's reads and from any store's
// (FrameWithId); a frame that is gone ends the stream there and says so.
TEST_F(ArchiveReadingTest, FramesPickedByIdAreTheLinesOfTheWholeArchive) {
  ArchiveFileReads reads;
  ASSERT_FALSE(reads.Open(BytePath(path), std::chrono::milliseconds(50)));
  ArchiveOrder order;
  ASSERT_TRUE(reads.LoadOrder(order));
  const std::vector<std::string> whole = ReadAll(reads.FrameLines(nullptr)).Lines;
  ASSERT_EQ(whole.size(), order.Size());
  ASSERT_EQ(whole.size(), 16u);

  constexpr std::int64_t kGone = 1000;
  struct Case {
    const char* what;
    std::vector<std::uint64_t> positions;
    bool gone;  // a frame that is not in the archive follows them
  };
  const Case cases[] = {
      {"the frames appended after position 12", {12, 13, 14, 15}, false},
      {"the last frame, the one without a receive time", {15}, false},
      {"none", {}, false},
      {"any order", {9, 0, 15, 4}, false},
      {"a frame that is gone after two", {3, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int64_t> ids;
    std::vector<std::string> expected;
    for (const std::uint64_t position : c.positions) {
      ids.push_back(order.IdAt(position));
      expected.push_back(whole[position]);
    }
    if (c.gone) ids.push_back(kGone);
    const std::string failure = c.gone ? "frame 1000 is no longer in the archive" : "";
    const StreamedLines file = ReadAll(reads.FrameLinesOf(ids));
    EXPECT_EQ(file.Lines, expected);
    EXPECT_EQ(file.Failure, failure);
    const StreamedLines any = ReadAll(std::make_unique<FramesReadById>(reads, ids));
    EXPECT_EQ(any.Lines, expected);
    EXPECT_EQ(any.Failure, failure);
  }
}

// Reading never writes the archive: not its bytes, not its time stamp, also
// while a writer holds it in WAL mode with frames not yet checkpointed.
TEST_F(ArchiveReadingTest, ReadingLeavesTheFileAsItWas) {
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const std::string bytes = ReadFile(path);
  auto readEverything = [&] {
    MissionArchive archive;
    ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::ReadOnly));
    ArchiveOrder order;
    order.Load(archive);
    SummariseArchive(archive);
    for (std::uint64_t i = 0; i < order.Size(); ++i) {
      order.FrameAt(archive, i);
      order.ReceptionsAt(archive, i);
    }
    archive.ChannelColumn(16, 0, order.Size());
    archive.BusTimeColumn(3, 5);
    archive.Changed();
  };
  readEverything();
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // SQLite's shared-memory files for WAL readers may appear beside it; the
  // log of changes stays empty.
  if (std::filesystem::exists(path + "-wal")) {
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
  }

  // A writer still open, its last import in the WAL only.
  MissionArchive writer;
  ASSERT_FALSE(writer.Open(BytePath(path), MissionArchive::Access::Writable));
  writer.Database().Execute("PRAGMA wal_autocheckpoint = 0");
  Import(writer, StampedLog(50, 52), "e.txt", "DK0KSV");
  const std::string mainBytes = ReadFile(path);
  const std::string walBytes = ReadFile(path + "-wal");
  ASSERT_FALSE(walBytes.empty());
  readEverything();
  EXPECT_EQ(ReadFile(path), mainBytes);
  EXPECT_EQ(ReadFile(path + "-wal"), walBytes);
}

}  // namespace
}  // namespace kestrovan
