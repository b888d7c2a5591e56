// The archive library itself: its column names, opening and refusing files,
// and the read API a window pages through.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

#include "archive/archive_file_schema.h"
#include "archive/archive_import.h"
#include "archive/channel_columns.h"
#include "archive/mission_archive.h"
#include "support/archive_import.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ArchiveColumns, NamesArePinnedBecauseQueriesRelyOnThem) {
  const std::array<std::string, kChannelCount> expected = {
      "solar_panel_1_current", "solar_panel_2_current", "solar_panel_3_current",
      "solar_panel_4_current", "solar_panel_1_temp",    "solar_panel_2_temp",
      "solar_panel_3_temp",    "solar_panel_4_temp",    "bus_pow_port_stat",
      "startup_counter",       "sc_to_ground_id",       "experiment_phase",
      "payload_1_temp",        "radiation_value",       "mhx_current",
      "mhx_voltage",           "battery_voltage",       "comm_voltage",
      "sensor_voltage",        "bus_voltage",           "payload_heater_i",
      "payload_curr",          "bus_data_page",         "regfile_wrap_cnt",
      "payload_dat_page",      "median_crd_temp",       "well_number",
      "taos_red_led",          "taos_green_led",        "taos_blue_led"};
  EXPECT_EQ(ChannelColumnNames(), expected);
  EXPECT_EQ(UnitUtf8(DefaultChannels()[13]), "\xC2\xB5Rad");
}

// Imports the lines of `log` (a text) into `archive`, as the batch decoder does.
ImportCounts Import(MissionArchive& archive, const std::string& log, const std::string& path) {
  std::istringstream in(log);
  LogInput input;
  input.Adopt(in, BytePath(path));
  ImportSource source;
  source.LogPath = path;
  ArchiveImport import(archive, source);
  DecodeObserver* observers[] = {&import};
  const DecodeResult result = DecodeLog(input, observers);
  import.RunEnded(result.Ok());
  EXPECT_FALSE(import.Error()) << import.Error()->Text();
  return import.Counts();
}

std::string Line(const char* time, char digit) {
  // The example frame (Well Number 5: mux slot 1), its last digit changed.
  const std::string hex = std::string(testing::kExampleFrame).substr(14, 49) + digit;
  return std::string(time) + " kestrovan.org " + hex + "\n";
}

TEST(ArchiveLibrary, ReadsFramesAndColumnsInArchiveOrderAPageAtATime) {
  TempDir dir;
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  // Out of time order in the log, and one frame without a time: it comes last.
  const std::string log = Line("2026-12-01T10:00:20Z", '2') + Line("", '9').substr(1) +
                          Line("2026-12-01T10:00:00Z", '0') + Line("2026-12-01T10:00:10Z", '1');
  const ImportCounts counts = Import(archive, log, "a.txt");
  EXPECT_EQ(counts.NewFrames, 4u);

  MissionArchive reader;
  ASSERT_FALSE(reader.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::ReadOnly));
  EXPECT_EQ(reader.FrameCount(), 4u);
  std::vector<char> order;
  for (std::uint64_t first = 0; first < 4; first += 3) {
    for (const ArchivedFrame& f : reader.Frames(first, 3)) order.push_back(f.FrameHex.back());
  }
  EXPECT_EQ(order, (std::vector<char>{'0', '1', '2', '9'}));
  const std::vector<ArchivedFrame> last = reader.Frames(3, 10);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_FALSE(last[0].ReceivedUtc);

  // Slot 1 carries Solar Panel 2 (channel 1), not Solar Panel 1 (channel 0).
  const auto carried = reader.ChannelColumn(1, 1, 2);
  ASSERT_EQ(carried.size(), 2u);
  EXPECT_TRUE(carried[0] && carried[1]);
  EXPECT_EQ(reader.ChannelColumn(0, 0, 4), std::vector<std::optional<double>>(4));
  EXPECT_EQ(reader.ChannelColumn(26, 0, 1), std::vector<std::optional<double>>{5.0});

  const auto receptions = reader.ReceptionsOf(reader.Frames(0, 1)[0].Id);
  ASSERT_EQ(receptions.size(), 1u);
  EXPECT_EQ(receptions[0].LogPath, "a.txt");
  EXPECT_EQ(receptions[0].LineNumber, 3);
  EXPECT_EQ(receptions[0].ReceivedUtc, "2026-12-01T10:00:00Z");
  TimeRange range;
  range.Since = ParseUtcLimit("2026-12-01T10:00:10Z", false);
  EXPECT_EQ(reader.FrameCount(range), 2u);
}

// Each text a run of `import` over the followed log "live.txt", read again
// from its start, as the follower runs the decode loop; nobody records a
// run's end between them.
void DecodeRunsOfFollowedLog(ArchiveImport& import, std::initializer_list<std::string> runs) {
  DecodeObserver* observers[] = {&import};
  for (const std::string& log : runs) {
    std::istringstream in(log);
    LogInput input;
    input.Adopt(in, BytePath("live.txt"));
    DecodeLog(input, observers);
    EXPECT_FALSE(import.Error()) << import.Error()->Text();
  }
}

// A followed log read again from its start (a new pass written over it) is a
// second run of the same import; nobody records the first run's end then.
TEST(ArchiveLibrary, AnImportUsedForTwoRunsKeepsEveryFrameAndCountsTheSecondRun) {
  TempDir dir;
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  ImportSource source;
  source.LogPath = "live.txt";
  ArchiveImport import(archive, source);
  const std::string first = Line("2026-12-01T10:00:00Z", '0') + Line("2026-12-01T10:00:10Z", '1');
  const std::string second = first + Line("2026-12-01T10:00:20Z", '2');
  DecodeRunsOfFollowedLog(import, {first, second});
  import.RunEnded(true);
  EXPECT_FALSE(import.Error()) << import.Error()->Text();

  MissionArchive reader;
  ASSERT_FALSE(reader.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::ReadOnly));
  EXPECT_EQ(reader.FrameCount(), 3u);
  EXPECT_EQ(reader.Database().QueryInteger(
                "SELECT frame_lines FROM logs WHERE path = 'live.txt' ORDER BY id DESC LIMIT 1"),
            3);
}

// The replacement of a followed log begins a new run of the same import:
// the run before was whole when it finished, and stays in the archive even
// when the new run then fails (its log vanished, an output could not be
// written).
TEST(ArchiveLibrary, ARunReadAgainFromItsStartKeepsTheRunBeforeWhenItFails) {
  TempDir dir;
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  ImportSource source;
  source.LogPath = "live.txt";
  ArchiveImport import(archive, source);
  const std::string first = Line("2026-12-01T10:00:00Z", '0') + Line("2026-12-01T10:00:10Z", '1') +
                            Line("2026-12-01T10:00:20Z", '2');
  const std::string second = Line("2026-12-01T11:00:00Z", '7') + Line("2026-12-01T11:00:10Z", '8');
  DecodeRunsOfFollowedLog(import, {first, second});
  import.RunEnded(false);
  EXPECT_FALSE(import.Error()) << import.Error()->Text();

  MissionArchive reader;
  ASSERT_FALSE(reader.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::ReadOnly));
  std::vector<char> kept;
  for (const ArchivedFrame& f : reader.Frames(0, 10)) kept.push_back(f.FrameHex.back());
  EXPECT_EQ(kept, (std::vector<char>{'0', '1', '2'}));
  EXPECT_EQ(reader.Database().QueryInteger("SELECT count(*) FROM logs"), 1);
  EXPECT_EQ(reader.Database().QueryInteger("SELECT frame_lines FROM logs"), 3);
  EXPECT_EQ(reader.Database().QueryInteger("SELECT count(*) FROM receptions"), 3);
}

// A log imported when exactly as long as the head the archive knows logs by
// is found by that head when it has grown: the stored log's whole length is
// the head's, and its hash there is the head's.
TEST(ArchiveLibrary, ALogImportedAtExactlyTheHeadsLengthIsTheSameLogWhenGrown) {
  TempDir dir;
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("m.sqlite")), MissionArchive::Access::Writable));
  std::string log;
  for (char digit : std::string("0123456789ABCDEF")) log += Line("2026-12-01T10:00:00Z", digit);
  // A comment line fills the log to the head's length exactly.
  const std::size_t filler = kLogHeadBytes - log.size();
  ASSERT_GT(filler, 2u);
  log = "#" + std::string(filler - 2, '.') + "\n" + log;
  ASSERT_EQ(log.size(), kLogHeadBytes);
  EXPECT_EQ(testing::ImportLogInto(archive, log, "a.txt", "DL1ABC"), "");
  const std::string grown =
      log + Line("2026-12-01T11:00:00Z", '0') + Line("2026-12-01T11:00:10Z", '1');
  EXPECT_EQ(testing::ImportLogInto(archive, grown, "a.txt", "DL1ABC"), "");
  SqliteDatabase& db = archive.Database();
  EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM logs"), 1);
  EXPECT_EQ(db.QueryInteger("SELECT frame_lines FROM logs"), 18);
  EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM receptions"), 18);
}

TEST(ArchiveLibrary, RefusesWhatIsNotAnArchiveAndLeavesItAsItWas) {
  TempDir dir;
  {
    SqliteDatabase foreign(dir.File("foreign.sqlite"), SqliteAccess::Create);
    foreign.Execute("CREATE TABLE t (x); INSERT INTO t VALUES (1)");
  }
  WriteFile(dir.File("notes.txt"), "kestrovan.org 3C00\n");
  WriteFile(dir.File("corrupt.sqlite"),
            std::string("SQLite format 3\0", 16) + std::string(4080, 'x'));
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"foreign.sqlite", "not an archive of this program"},
      {"notes.txt", "not an SQLite database"},
      {"corrupt.sqlite", ""},
  };
  for (const Case& c : cases) {
    const std::string before = ReadFile(dir.File(c.file));
    MissionArchive archive;
    const FileResult error =
        archive.Open(BytePath(dir.File(c.file)), MissionArchive::Access::Writable);
    ASSERT_TRUE(error) << c.file;
    EXPECT_NE(error->Text().find(dir.File(c.file) + ": "), std::string::npos);
    EXPECT_NE(error->Reason.find(c.reason), std::string::npos) << error->Reason;
    EXPECT_EQ(ReadFile(dir.File(c.file)), before) << c.file;
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.file) + "-wal")) << c.file;
  }
}

TEST(ArchiveLibrary, AnEmptyFileBecomesAnArchive) {
  TempDir dir;
  WriteFile(dir.File("new.sqlite"), "");
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("new.sqlite")), MissionArchive::Access::Writable));
  EXPECT_EQ(archive.Database().QueryInteger("PRAGMA user_version"), kArchiveSchemaVersion);
  EXPECT_EQ(archive.Database().QueryInteger("SELECT count(*) FROM channels"), kChannelCount);
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

TEST(ArchiveDocs, TheSchemaUsersReadIsTheSchemaTheProgramMakes) {
  const std::string doc = testing::ReadFile(KESTROVAN_SOURCE_DIR "/docs/archive.md");
  const auto tables = doc.find("## Tables");
  ASSERT_NE(tables, std::string::npos);
  const auto begin = doc.find("```sql\n", tables) + 7;
  const auto end = doc.find("```", begin);
  EXPECT_EQ(doc.substr(begin, end - begin), ArchiveSchemaSql());
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

TEST(ArchiveLibrary, AnEmptyDatabaseOfAnyVersionBecomesAWholeArchive) {
  testing::TempDir dir;
  {
    SqliteDatabase db(dir.File("empty.sqlite"), SqliteAccess::Create);
    db.Execute("PRAGMA user_version = 7");
  }
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(dir.File("empty.sqlite")), MissionArchive::Access::Writable));
  EXPECT_EQ(archive.Database().QueryInteger("PRAGMA user_version"), kArchiveSchemaVersion);
  EXPECT_EQ(archive.FrameCount(), 0u);
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

// An archive made by the program of schema version 1 (see
// tests/fixtures/archive-v1.sh), copied: opening it writes to it.
std::string VersionOneArchive(const testing::TempDir& dir) {
  const std::string copy = dir.File("v1.sqlite");
  std::filesystem::copy_file(KESTROVAN_SOURCE_DIR "/tests/fixtures/archive-v1.sqlite", copy);
  return copy;
}

TEST(ArchiveSchema, AnArchiveOfVersionOneUpgradesTakesImportsAndReads) {
  testing::TempDir dir;
  const std::string path = VersionOneArchive(dir);
  MissionArchive archive;
  ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::Writable));
  SqliteDatabase& db = archive.Database();
  EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), kArchiveSchemaVersion);
  EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM logs"), 4);
  EXPECT_EQ(archive.FrameCount(), 7u);

  // A new frame, and pass1.txt's first frame received by another log.
  const ImportCounts counts = Import(
      archive,
      Line("2026-12-01T09:00:00Z", '0') +
          "2026-12-01T10:00:10Z kestrovan.org 3C000000000000030064000000000000000005010000010001\n",
      "new.txt");
  EXPECT_EQ(counts.NewFrames, 1u);
  MissionArchive reader;
  ASSERT_FALSE(reader.Open(BytePath(path), MissionArchive::Access::ReadOnly));
  EXPECT_EQ(reader.FrameCount(), 8u);
  const std::vector<ArchivedFrame> first = reader.Frames(0, 2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].ReceivedUtc, "2026-12-01T09:00:00Z");  // the new frame comes first
  EXPECT_EQ(first[1].ReceivedUtc, "2026-12-01T10:00:10Z");  // pass1.txt's frames follow
  EXPECT_EQ(reader.ChannelColumn(26, 0, 1), std::vector<std::optional<double>>{5.0});
  EXPECT_EQ(reader.ReceptionsOf(first[1].Id).size(), 2u);
}

TEST(ArchiveSchema, VersionOneIsFrozenAndStillHoldsEveryColumnTheProgramWrites) {
  testing::TempDir dir;
  MissionArchive fresh;
  ASSERT_FALSE(fresh.Open(BytePath(dir.File("new.sqlite")), MissionArchive::Access::Writable));
  SqliteDatabase old(VersionOneArchive(dir), SqliteAccess::ReadOnly);
  // The tables of version 1 as made today are those made when it was released
  // (version 3 made `frames` anew, with the same columns).
  const char* tables =
      "SELECT sql FROM sqlite_schema WHERE name IN ('channels', "
      "'receptions', 'frames_in_archive_order') ORDER BY name";
  SqliteStatement a(old, tables);
  SqliteStatement b(fresh.Database(), tables);
  while (a.Step()) {
    ASSERT_TRUE(b.Step());
    EXPECT_EQ(a.Text(0), b.Text(0));
  }
  EXPECT_FALSE(b.Step());
  const char* frameColumns = "SELECT name, type FROM pragma_table_info('frames') ORDER BY cid";
  SqliteStatement c(old, frameColumns);
  SqliteStatement d(fresh.Database(), frameColumns);
  while (c.Step()) {
    ASSERT_TRUE(d.Step());
    EXPECT_EQ(c.Text(0), d.Text(0));
    EXPECT_EQ(c.Text(1), d.Text(1));
  }
  EXPECT_FALSE(d.Step());
  // A channel renamed or added without an upgrade step would write a column
  // that archives do not have.
  SqliteStatement columns(old, "SELECT column_name FROM channels ORDER BY number");
  for (const std::string& name : ChannelColumnNames()) {
    ASSERT_TRUE(columns.Step());
    EXPECT_EQ(columns.Text(0), name);
  }
  EXPECT_FALSE(columns.Step());
}

}  // namespace
}  // namespace kestrovan

namespace kestrovan {
namespace {

// The rows of a table in id order, one text a row, to compare a table before
// and after an upgrade.
std::vector<std::string> Rows(SqliteDatabase& db, const std::string& sql) {
  std::vector<std::string> rows;
  SqliteStatement select(db, sql);
  while (select.Step()) {
    std::string row;
    for (int c = 0; c < select.ColumnCount(); ++c) {
      row += select.IsNull(c) ? "NULL" : std::string(select.Text(c));
      row += '|';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Schema(SqliteDatabase& db) {
  return Rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
}

// Archives made by the releases of versions 1 and 2 (tests/fixtures/*.sh).
// An upgrade keeps every frame, id and reception, and leaves the archive
// with the very schema of a new one: a frame is still kept once, and found
// again by its bus time and digits.
TEST(ArchiveSchema, ArchivesOfEveryEarlierVersionUpgradeToTheSchemaOfANewOne) {
  struct Case {
    const char* fixture;
    std::int64_t frames;
    std::int64_t receptions;
  };
  const Case cases[] = {{"archive-v1.sqlite", 7, 8}, {"archive-v2.sqlite", 6, 8}};
  testing::TempDir dir;
  MissionArchive fresh;
  ASSERT_FALSE(fresh.Open(BytePath(dir.File("new.sqlite")), MissionArchive::Access::Writable));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = dir.File(c.fixture);
    std::filesystem::copy_file(std::string(KESTROVAN_SOURCE_DIR "/tests/fixtures/") + c.fixture,
                               path);
    std::vector<std::string> frames;
    std::vector<std::string> receptions;
    {
      SqliteDatabase before(path, SqliteAccess::ReadOnly);
      frames = Rows(before, "SELECT * FROM frames ORDER BY id");
      receptions = Rows(before, "SELECT * FROM receptions ORDER BY frame_id, log_id");
    }
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.frames));
    ASSERT_EQ(receptions.size(), static_cast<std::size_t>(c.receptions));

    MissionArchive archive;
    ASSERT_FALSE(archive.Open(BytePath(path), MissionArchive::Access::Writable));
    SqliteDatabase& db = archive.Database();
    EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), kArchiveSchemaVersion);
    EXPECT_EQ(Schema(db), Schema(fresh.Database()));
    EXPECT_EQ(Rows(db, "SELECT * FROM frames ORDER BY id"), frames);
    EXPECT_EQ(Rows(db, "SELECT * FROM receptions ORDER BY frame_id, log_id"), receptions);
    EXPECT_EQ(Rows(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok|"});

    // Every frame the archive held, heard again, adds receptions but no frame.
    std::string again;
    {
      SqliteStatement hex(db, "SELECT frame_hex FROM frames ORDER BY id");
      while (hex.Step()) again += "kestrovan.org " + std::string(hex.Text(0)) + "\n";
    }
    const ImportCounts counts = Import(archive, again + Line("2027-01-01T00:00:00Z", 'F'), "b.txt");
    EXPECT_EQ(counts.FrameLines, static_cast<std::uint64_t>(c.frames + 1));
    EXPECT_EQ(counts.NewFrames, 1u);
    EXPECT_EQ(archive.FrameCount(), static_cast<std::uint64_t>(c.frames + 1));
    EXPECT_EQ(db.QueryInteger("SELECT count(*) FROM receptions"), c.receptions + c.frames + 1);
    SqliteStatement plan(db,
                         "EXPLAIN QUERY PLAN SELECT id FROM frames WHERE bus_time = 1 AND "
                         "frame_hex = 'x'");
    ASSERT_TRUE(plan.Step());
    EXPECT_NE(std::string(plan.Text(3)).find("frames_by_bus_time"), std::string::npos)
        << plan.Text(3);
  }
}

}  // namespace
}  // namespace kestrovan
