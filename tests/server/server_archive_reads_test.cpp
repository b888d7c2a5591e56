// The window's reads of an archive on a server against the same reads of a
// file: the same logs imported into both, every read's answer compared.
#include "server/server_archive_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <istream>
#include <iterator>
#include <thread>
#include <tuple>

#include "archive/archive_file_reads.h"
#include "archive/channel_columns.h"
#include "cli/decode_program.h"
#include "server_database.h"
#include "server_test_logs.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::Decode;
using testing::ProgramResult;
using testing::SeededFrames;
using testing::StampedLog;
using testing::TempDir;
using testing::WriteFile;

// A log to import: its file name, station (none when empty) and text.
struct StationLog {
  std::string name;
  std::string station;
  std::string text;
};

struct ArchiveCase {
  const char* name;
  std::vector<StationLog> (*logs)();
};

std::string Untimed(const std::vector<std::string>& frames) {
  std::string log;
  for (const std::string& frame : frames) log += frame + "\n";
  return log;
}

// Two stations with overlapping passes (a frame's earliest reception gives
// its receive time), a log without receive times, a log of no station, and
// a frame received twice by one log (whose name is not UTF-8), and times
// on either side of 1970 and of 2000 (the server counts from 2000).
std::vector<StationLog> StationsWithAndWithoutTimes() {
  const std::vector<std::string> f = SeededFrames(29, 600);
  std::string repeated = StampedLog({f.begin() + 100, f.begin() + 140}, 7200);
  repeated += "02:30:00 " + f[110] + "\n";
  const std::vector<std::string> old = SeededFrames(28, 4);
  const std::string epochs = "1969-12-31T23:59:59Z " + old[0] + "\n1970-01-01T00:00:00Z " + old[1] +
                             "\n1999-12-31T23:59:59Z " + old[2] + "\n2000-01-01T00:00:01Z " +
                             old[3] + "\n";
  return {{"a.txt", "AA1", StampedLog({f.begin(), f.begin() + 300}, 36000)},
          {"b.txt", "BB2", StampedLog({f.begin() + 200, f.begin() + 450}, 35000, 7)},
          {"untimed.txt", "BB2", Untimed({f.begin() + 420, f.begin() + 520})},
          {"nobody-\xff.txt", "", repeated},
          {"late.txt", "AA1", StampedLog({f.begin() + 500, f.end()}, 80000)},
          {"epochs.txt", "CC3", epochs}};
}

// No receive time anywhere: passes go by BusTime, the order by arrival.
std::vector<StationLog> OnlyUntimedLogs() {
  const std::vector<std::string> f = SeededFrames(30, 300);
  return {{"one.txt", "AA1", Untimed({f.begin(), f.begin() + 200})},
          {"two.txt", "BB2", Untimed({f.begin() + 150, f.end()})}};
}

const ArchiveCase kArchiveCases[] = {
    {"StationsWithAndWithoutTimes", &StationsWithAndWithoutTimes},
    {"OnlyUntimedLogs", &OnlyUntimedLogs},
};

bool SameNumber(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

void ExpectSameNumbers(const std::vector<double>& file, const std::vector<double>& server,
                       const std::string& what) {
  ASSERT_EQ(file.size(), server.size()) << what;
  for (std::size_t i = 0; i < file.size(); ++i) {
    EXPECT_TRUE(SameNumber(file[i], server[i]))
        << what << " at " << i << ": " << file[i] << " vs " << server[i];
  }
}

// One reception as both tell it, its frame known by its digits.
using ReceptionRow = std::tuple<std::string, std::string, std::optional<UtcSeconds>, std::uint32_t>;

std::vector<ReceptionRow> ReceptionRows(ArchiveReads& reads, const Receptions& receptions) {
  std::vector<ReceptionRow> rows;
  for (const Reception& r : receptions.List) {
    const auto frame = reads.FrameWithId(r.Frame);
    rows.emplace_back(frame.Value ? frame.Value->FrameHex : "?", receptions.Stations.at(r.Station),
                      r.Received, r.BusTime);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The lines and receipts the exports read, as text.
std::string FrameLinesOf(ArchiveReads& reads) {
  const std::unique_ptr<FrameLineStream> stream = reads.FrameLines(nullptr);
  std::istream lines(stream.get());
  std::string text(std::istreambuf_iterator<char>(lines), {});
  EXPECT_EQ(stream->Failure(), "");
  return text;
}

class ServerArchiveReadsTest : public testing::ServerTest {
 protected:
  std::string File(const std::string& name) const { return dir.File(name); }
  // Imports `log` into the archive file and into the server, as a station would.
  void Import(const StationLog& log) {
    WriteFile(File(log.name), log.text);
    for (const std::string& archive : {File("m.sqlite"), Url()}) {
      std::vector<std::string> args = {"--archive", archive, "--no-report"};
      if (!log.station.empty()) args.insert(args.end(), {"--station", log.station});
      args.push_back(File(log.name));
      const ProgramResult r = Decode(args);
      ASSERT_EQ(r.exitCode, 0) << archive << ": " << r.err;
    }
  }
  // The server's reads, open.
  std::unique_ptr<ServerArchiveReads> OpenServer() {
    auto reads = std::make_unique<ServerArchiveReads>();
    const FileResult error = reads->Open(Url());
    EXPECT_FALSE(error) << error->Text();
    return reads;
  }
  // Imports `logs` into both and compares every read of the two.
  void CompareReads(const std::vector<StationLog>& logs);
  TempDir dir;
};

TEST_F(ServerArchiveReadsTest, EveryReadAnswersAsTheFilesDoes) {
  for (const ArchiveCase& c : kArchiveCases) {
    SCOPED_TRACE(c.name);
    CompareReads(c.logs());
    // A fresh archive for the next case.
    Admin().Execute("DROP DATABASE " + DatabaseName() + " WITH (FORCE)");
    Admin().Execute("CREATE DATABASE " + DatabaseName());
    std::filesystem::remove(File("m.sqlite"));
  }
}

void ServerArchiveReadsTest::CompareReads(const std::vector<StationLog>& logs) {
  {
    for (const StationLog& log : logs) Import(log);

    ArchiveFileReads file;
    ASSERT_FALSE(file.Open(BytePath(File("m.sqlite")), std::chrono::milliseconds(200)));
    const std::unique_ptr<ServerArchiveReads> server = OpenServer();
    EXPECT_EQ(server->Path().Bytes(), Url());

    ArchiveOrder fileOrder;
    ArchiveOrder serverOrder;
    ASSERT_TRUE(file.LoadOrder(fileOrder));
    const auto loaded = server->LoadOrder(serverOrder);
    ASSERT_TRUE(loaded) << loaded.Error->Text();
    EXPECT_EQ(loaded.Value, ArchiveOrder::Change::Appended);
    ASSERT_EQ(fileOrder.Size(), serverOrder.Size());
    EXPECT_EQ(fileOrder.TimedCount(), serverOrder.TimedCount());

    // Frame by frame: the same frame at each position, received when and
    // by whom the file says. Ids need not agree (the server's skip).
    std::vector<std::int64_t> fileIds;
    std::vector<std::int64_t> serverIds;
    for (std::uint64_t p = 0; p < fileOrder.Size(); ++p) {
      fileIds.push_back(fileOrder.IdAt(p));
      serverIds.push_back(serverOrder.IdAt(p));
      EXPECT_EQ(fileOrder.ReceivedAt(p), serverOrder.ReceivedAt(p)) << p;
      const auto a = file.FrameWithId(fileIds.back());
      const auto b = server->FrameWithId(serverIds.back());
      ASSERT_TRUE(a.Value && b.Value) << p;
      EXPECT_EQ(a.Value->FrameHex, b.Value->FrameHex) << p;
      EXPECT_EQ(a.Value->ReceivedUtc, b.Value->ReceivedUtc) << p;
      EXPECT_EQ(b.Value->Id, serverIds.back());
      const auto ra = file.ReceptionsOf(fileIds.back());
      const auto rb = server->ReceptionsOf(serverIds.back());
      ASSERT_TRUE(rb) << rb.Error->Text();
      ASSERT_EQ(ra.Value.size(), rb.Value.size()) << p;
      for (std::size_t i = 0; i < ra.Value.size(); ++i) {
        EXPECT_EQ(ra.Value[i].LogPath, rb.Value[i].LogPath) << p;
        EXPECT_EQ(ra.Value[i].Station, rb.Value[i].Station) << p;
        EXPECT_EQ(ra.Value[i].LineNumber, rb.Value[i].LineNumber) << p;
        EXPECT_EQ(ra.Value[i].ReceivedUtc, rb.Value[i].ReceivedUtc) << p;
      }
    }
    const std::int64_t missing = 1 << 30;
    EXPECT_FALSE(server->FrameWithId(missing).Value);
    EXPECT_TRUE(server->ReceptionsOf(missing).Value.empty());

    // Every column whole, cut short and padded past the end; and by id,
    // every third frame backwards with an id that is not there.
    const std::uint64_t size = fileOrder.Size();
    std::vector<std::int64_t> someFileIds;
    std::vector<std::int64_t> someServerIds;
    for (std::size_t p = fileIds.size(); p-- > 0;) {
      if (p % 3 != 0) continue;
      someFileIds.push_back(fileIds[p]);
      someServerIds.push_back(serverIds[p]);
    }
    someFileIds.push_back(missing);
    someServerIds.push_back(missing);
    for (int column = kBusTimeColumn; column < static_cast<int>(ChannelColumnNames().size());
         ++column) {
      for (const std::uint64_t count : {size, size / 2, size + 3}) {
        const auto a = file.Column(column, count);
        const auto b = server->Column(column, count);
        ASSERT_TRUE(b) << b.Error->Text();
        ExpectSameNumbers(a.Value, b.Value,
                          "column " + std::to_string(column) + " of " + std::to_string(count));
      }
      const auto a = file.ValuesOf(column, someFileIds);
      const auto b = server->ValuesOf(column, someServerIds);
      ASSERT_TRUE(b) << b.Error->Text();
      ExpectSameNumbers(a.Value, b.Value, "values of column " + std::to_string(column));
    }

    EXPECT_EQ(file.LogCount().Value, server->LogCount().Value);
    const auto passesA = file.AllReceptions();
    const auto passesB = server->AllReceptions();
    ASSERT_TRUE(passesB) << passesB.Error->Text();
    EXPECT_EQ(passesA.Value.Stations, passesB.Value.Stations);
    EXPECT_EQ(passesA.Value.CutFramesKnown, passesB.Value.CutFramesKnown);
    EXPECT_EQ(passesA.Value.List.size(), passesB.Value.List.size());
    EXPECT_EQ(ReceptionRows(file, passesA.Value), ReceptionRows(*server, passesB.Value));
    for (const Reception& r : passesB.Value.List) EXPECT_LT(r.Frame, passesB.Value.FrameCount);

    EXPECT_EQ(FrameLinesOf(file), FrameLinesOf(*server));
    // Nothing was committed since: no change.
    EXPECT_FALSE(server->Changed().Value);
  }
}

// Polls Changed() as the window's timer does, for up to five seconds.
bool HearsAChange(ArchiveReads& reads) {
  for (int i = 0; i < 50; ++i) {
    const ArchiveRead<bool> changed = reads.Changed();
    EXPECT_TRUE(changed) << changed.Error->Text();
    if (changed.Value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Every id and time of an order, position by position.
std::vector<std::pair<std::int64_t, std::optional<UtcSeconds>>> Positions(
    const ArchiveOrder& order) {
  std::vector<std::pair<std::int64_t, std::optional<UtcSeconds>>> positions;
  for (std::uint64_t p = 0; p < order.Size(); ++p) {
    positions.emplace_back(order.IdAt(p), order.ReceivedAt(p));
  }
  return positions;
}

// Commits of other stations between two looks, and how the order changed.
// A commit whose frames all come after every other frame says so, and the
// reader then reads only those frames; the order must be the same as one
// read whole.
TEST_F(ServerArchiveReadsTest, AnotherStationsCommitIsHeardAndTellsHowTheOrderChanged) {
  const std::vector<std::string> f = SeededFrames(31, 120);
  auto frames = [&f](int from, int to) {
    return std::vector<std::string>(f.begin() + from, f.begin() + to);
  };
  Import({"first.txt", "AA1", StampedLog(frames(0, 20), 3600)});
  const std::unique_ptr<ServerArchiveReads> reads = OpenServer();
  ArchiveOrder order;
  ASSERT_TRUE(reads->LoadOrder(order));
  EXPECT_FALSE(reads->Changed().Value);

  struct Step {
    const char* name;
    std::vector<StationLog> logs;  // imported one after the other before the look
    ArchiveOrder::Change change;
    std::uint64_t size;
  };
  const Step steps[] = {
      {"later frames go after all the ones before",
       {{"later.txt", "BB2", StampedLog(frames(20, 30), 7200)}},
       ArchiveOrder::Change::Appended,
       30},
      {"earlier frames go before",
       {{"earlier.txt", "CC3", StampedLog(frames(30, 40), 60)}},
       ArchiveOrder::Change::Reordered,
       40},
      {"frames held, received by one more station later, stay where they are",
       {{"again.txt", "DD4", StampedLog(frames(0, 10), 9000)}},
       ArchiveOrder::Change::None,
       40},
      {"two passes, each after the last",
       {{"next1.txt", "AA1", StampedLog(frames(40, 50), 10000)},
        {"next2.txt", "BB2", StampedLog(frames(50, 60), 11000)}},
       ArchiveOrder::Change::Appended,
       60},
      {"a pass after the last, then one in the middle",
       {{"next3.txt", "AA1", StampedLog(frames(60, 70), 12000)},
        {"middle.txt", "CC3", StampedLog(frames(70, 80), 5000)}},
       ArchiveOrder::Change::Reordered,
       80},
      {"frames held, heard earlier: their time moves them",
       {{"sooner.txt", "DD4", StampedLog(frames(60, 62), 30)}},
       ArchiveOrder::Change::Reordered,
       80},
      {"frames without a receive time go last",
       {{"untimed1.txt", "EE5", Untimed(frames(80, 90))}},
       ArchiveOrder::Change::Appended,
       90},
      {"and more of them after those",
       {{"untimed2.txt", "EE5", Untimed(frames(90, 100))}},
       ArchiveOrder::Change::Appended,
       100},
      {"timed frames go before the untimed ones",
       {{"timed.txt", "AA1", StampedLog(frames(100, 110), 13000)}},
       ArchiveOrder::Change::Reordered,
       110},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const StationLog& log : step.logs) Import(log);
    ASSERT_TRUE(HearsAChange(*reads));
    auto loaded = reads->LoadOrder(order);
    ASSERT_TRUE(loaded) << loaded.Error->Text();
    ArchiveOrder::Change change = loaded.Value;
    // A commit heard only after that read is read at the next look.
    while (reads->Changed().Value) {
      loaded = reads->LoadOrder(order);
      ASSERT_TRUE(loaded) << loaded.Error->Text();
      if (loaded.Value == ArchiveOrder::Change::Reordered) change = loaded.Value;
    }
    EXPECT_EQ(change, step.change);
    EXPECT_EQ(order.Size(), step.size);
    ArchiveOrder whole;
    ASSERT_TRUE(OpenServer()->LoadOrder(whole));
    EXPECT_EQ(Positions(order), Positions(whole));
    EXPECT_EQ(order.TimedCount(), whole.TimedCount());
  }
}

TEST_F(ServerArchiveReadsTest, AConnectionCutIsSaidThenOpenedAgain) {
  const std::vector<std::string> f = SeededFrames(32, 20);
  Import({"first.txt", "AA1", StampedLog(f, 3600)});
  const std::unique_ptr<ServerArchiveReads> reads = OpenServer();
  ArchiveOrder order;
  ASSERT_TRUE(reads->LoadOrder(order));

  Admin().Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                  DatabaseName() + "' AND pid <> pg_backend_pid()");
  // Said once, naming the server, until the connection is opened again;
  // then the order is read afresh.
  ArchiveRead<bool> changed;
  for (int i = 0; i < 50 && changed; ++i) {
    changed = reads->Changed();
    if (changed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.Error->Text().rfind(Url() + ": ", 0), 0u) << changed.Error->Text();
  EXPECT_FALSE(changed.Busy);
  const ArchiveRead<bool> again = reads->Changed();
  ASSERT_TRUE(again) << again.Error->Text();
  EXPECT_TRUE(again.Value);
  EXPECT_EQ(reads->LoadOrder(order).Value, ArchiveOrder::Change::None);
}

TEST_F(ServerArchiveReadsTest, WhatCannotBeOpenedIsSaidWithoutAPassword) {
  struct Refusal {
    std::string url;
    std::string shown;
    std::string reason;  // a part of it
  };
  const std::string missing = "postgresql:///" + DatabaseName() + "_missing";
  const Refusal refusals[] = {
      {missing, missing, "does not exist"},
      {"postgresql://someone:s3cret@localhost/x", "postgresql://someone@localhost/x",
       "must not hold a password"},
      {"postgresql:///x?password=s3cret&sslmode=disable", "postgresql:///x?sslmode=disable",
       "must not hold a password"},
      // A database without an archive.
      {Url(), Url(), "no archive in this database yet"},
  };
  for (const Refusal& r : refusals) {
    ServerArchiveReads reads;
    const FileResult error = reads.Open(r.url);
    ASSERT_TRUE(error) << r.url;
    EXPECT_EQ(error->Text().rfind(r.shown + ": ", 0), 0u) << error->Text();
    EXPECT_NE(error->Text().find(r.reason), std::string::npos) << error->Text();
    EXPECT_EQ(error->Text().find("s3cret"), std::string::npos) << error->Text();
    EXPECT_EQ(reads.Path().Bytes(), r.shown);
  }
}

}  // namespace
}  // namespace kestrovan
