#include "archive/archive_schema.h"

#include "archive/channel_columns.h"
#include "archive/mission_archive.h"

namespace kestrovan {

namespace {

// Version 1: frames by their hex digits, one REAL column per channel; the
// channel table; the logs imported; which log received which frame.
std::string SchemaVersion1() {
  std::string sql =
      "CREATE TABLE frames (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  frame_hex TEXT UNIQUE NOT NULL,\n"
      "  bus_time INTEGER,\n"
      "  mux_slot INTEGER,\n"
      "  received_utc TEXT";
  for (const std::string& column : ChannelColumnNames()) sql += ",\n  " + column + " REAL";
  sql +=
      "\n);\n"
      "CREATE INDEX frames_in_archive_order ON frames (received_utc IS NULL, received_utc);\n"
      "CREATE TABLE channels (\n"
      "  number INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL,\n"
      "  unit TEXT NOT NULL,\n"
      "  column_name TEXT UNIQUE NOT NULL\n"
      ");\n"
      "CREATE TABLE logs (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  path TEXT NOT NULL,\n"
      "  station TEXT,\n"
      "  imported_utc TEXT NOT NULL,\n"
      "  frame_lines INTEGER NOT NULL,\n"
      "  new_frames INTEGER NOT NULL,\n"
      "  cut_frames INTEGER NOT NULL\n"
      ");\n"
      "CREATE TABLE receptions (\n"
      "  frame_id INTEGER NOT NULL REFERENCES frames (id),\n"
      "  log_id INTEGER NOT NULL REFERENCES logs (id),\n"
      "  line_number INTEGER NOT NULL,\n"
      "  received_utc TEXT,\n"
      "  PRIMARY KEY (frame_id, log_id, line_number)\n"
      ") WITHOUT ROWID;\n";
  return sql;
}

void CreateVersion1(SqliteDatabase& db) {
  db.Execute(SchemaVersion1());
  SqliteStatement insert(db, "INSERT INTO channels VALUES (?, ?, ?, ?)");
  const ChannelTable& channels = DefaultChannels();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    insert.Bind(1, static_cast<std::int64_t>(i));
    insert.Bind(2, TrimmedName(channels[i]));
    insert.Bind(3, UnitUtf8(channels[i]));
    insert.Bind(4, ChannelColumnNames()[i]);
    insert.Step();
    insert.Reset();
  }
}

// Step k takes an archive from version k to k + 1.
using UpgradeStep = void (*)(SqliteDatabase&);
constexpr UpgradeStep kUpgradeSteps[] = {CreateVersion1};
static_assert(std::size(kUpgradeSteps) == kArchiveSchemaVersion);

}  // namespace

ArchiveKind RecogniseArchive(SqliteDatabase& db) {
  ArchiveKind kind;
  kind.Ours = db.QueryInteger("PRAGMA application_id") == kArchiveApplicationId;
  kind.Version = static_cast<int>(db.QueryInteger("PRAGMA user_version"));
  kind.Empty = db.QueryInteger("SELECT count(*) FROM sqlite_schema") == 0;
  return kind;
}

void UpgradeArchive(SqliteDatabase& db) {
  SqliteTransaction transaction(db);
  // Another program may have made or upgraded it while this one waited.
  const ArchiveKind kind = RecogniseArchive(db);
  // A database that is not yet ours has no tables: it starts from nothing.
  const int fromVersion = kind.Ours ? kind.Version : 0;
  if (!kind.Ours && !kind.Empty) throw ArchiveRefused("not an archive of this program");
  for (int v = fromVersion; v < kArchiveSchemaVersion; ++v) {
    kUpgradeSteps[static_cast<std::size_t>(v)](db);
  }
  db.Execute("PRAGMA application_id = " + std::to_string(kArchiveApplicationId));
  db.Execute("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion));
  transaction.Commit();
}

std::string ArchiveSchemaSql() {
  return SchemaVersion1();
}

}  // namespace kestrovan
