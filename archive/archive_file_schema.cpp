#include "archive/archive_file_schema.h"

#include "archive/mission_archive.h"

namespace kestrovan {

namespace {

// Version 1, frozen as it was first released: archives made then hold
// exactly these tables, columns and channel rows, whatever the channel table
// says today. Never edit this text or the list below: a change to the schema
// is a new upgrade step.
constexpr const char* kSchemaVersion1 =
    "CREATE TABLE frames (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  frame_hex TEXT UNIQUE NOT NULL,\n"
    "  bus_time INTEGER,\n"
    "  mux_slot INTEGER,\n"
    "  received_utc TEXT,\n"
    "  solar_panel_1_current REAL,\n"
    "  solar_panel_2_current REAL,\n"
    "  solar_panel_3_current REAL,\n"
    "  solar_panel_4_current REAL,\n"
    "  solar_panel_1_temp REAL,\n"
    "  solar_panel_2_temp REAL,\n"
    "  solar_panel_3_temp REAL,\n"
    "  solar_panel_4_temp REAL,\n"
    "  bus_pow_port_stat REAL,\n"
    "  startup_counter REAL,\n"
    "  sc_to_ground_id REAL,\n"
    "  experiment_phase REAL,\n"
    "  payload_1_temp REAL,\n"
    "  radiation_value REAL,\n"
    "  mhx_current REAL,\n"
    "  mhx_voltage REAL,\n"
    "  battery_voltage REAL,\n"
    "  comm_voltage REAL,\n"
    "  sensor_voltage REAL,\n"
    "  bus_voltage REAL,\n"
    "  payload_heater_i REAL,\n"
    "  payload_curr REAL,\n"
    "  bus_data_page REAL,\n"
    "  regfile_wrap_cnt REAL,\n"
    "  payload_dat_page REAL,\n"
    "  median_crd_temp REAL,\n"
    "  well_number REAL,\n"
    "  taos_red_led REAL,\n"
    "  taos_green_led REAL,\n"
    "  taos_blue_led REAL\n"
    ");\n"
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

// The rows of `channels` in version 1, by number: name, unit (UTF-8) and
// the column of `frames` that holds the channel.
struct Version1Channel {
  const char* Name;
  const char* Unit;
  const char* Column;
};
constexpr Version1Channel kVersion1Channels[] = {
    {"Solar Panel 1", "mA", "solar_panel_1_current"},
    {"Solar Panel 2", "mA", "solar_panel_2_current"},
    {"Solar Panel 3", "mA", "solar_panel_3_current"},
    {"Solar Panel 4", "mA", "solar_panel_4_current"},
    {"Solar Panel 1", "C", "solar_panel_1_temp"},
    {"Solar Panel 2", "C", "solar_panel_2_temp"},
    {"Solar Panel 3", "C", "solar_panel_3_temp"},
    {"Solar Panel 4", "C", "solar_panel_4_temp"},
    {"Bus Pow Port Stat", "", "bus_pow_port_stat"},
    {"Startup Counter", "", "startup_counter"},
    {"SC to Ground ID", "", "sc_to_ground_id"},
    {"Experiment Phase", "", "experiment_phase"},
    {"Payload 1 Temp", "mC", "payload_1_temp"},
    {"Radiation Value", "\xC2\xB5Rad", "radiation_value"},
    {"MHX Current    *", "mA", "mhx_current"},
    {"MHX Voltage    *", "V", "mhx_voltage"},
    {"Battery Voltage", "V", "battery_voltage"},
    {"COMM Voltage", "V", "comm_voltage"},
    {"Sensor Voltage", "V", "sensor_voltage"},
    {"Bus Voltage", "V", "bus_voltage"},
    {"Payload Heater I", "mA", "payload_heater_i"},
    {"Payload Curr", "mA", "payload_curr"},
    {"Bus Data Page", "", "bus_data_page"},
    {"RegFile Wrap Cnt", "", "regfile_wrap_cnt"},
    {"Payload Dat Page", "", "payload_dat_page"},
    {"Median Crd Temp", "C", "median_crd_temp"},
    {"Well Number", "", "well_number"},
    {"TAOS Red LED", "", "taos_red_led"},
    {"TAOS Green LED", "", "taos_green_led"},
    {"TAOS Blue LED", "", "taos_blue_led"},
};

void CreateVersion1(SqliteDatabase& db) {
  db.Execute(kSchemaVersion1);
  SqliteStatement insert(db, "INSERT INTO channels VALUES (?, ?, ?, ?)");
  std::int64_t number = 0;
  for (const Version1Channel& channel : kVersion1Channels) {
    insert.Bind(1, number++);
    insert.Bind(2, std::string_view(channel.Name));
    insert.Bind(3, std::string_view(channel.Unit));
    insert.Bind(4, std::string_view(channel.Column));
    insert.Step();
    insert.Reset();
  }
}

// Version 2: a log is known by its bytes (archive/log_identity.h): how many
// were read, their SHA-256, and the SHA-256 of the first 4 KiB to find the
// candidates by. Logs of version 1 keep NULL there and are known by path
// and station as before.
constexpr const char* kSchemaVersion2 =
    "ALTER TABLE logs ADD COLUMN content_bytes INTEGER;\n"
    "ALTER TABLE logs ADD COLUMN content_sha256 TEXT;\n"
    "ALTER TABLE logs ADD COLUMN head_sha256 TEXT;\n"
    "CREATE INDEX logs_by_head ON logs (head_sha256);\n";

void UpgradeToVersion2(SqliteDatabase& db) {
  db.Execute(kSchemaVersion2);
}

// Version 3: a frame is found by its bus time and its digits. Every frame of
// a log, and of a merged archive in archive order, comes a few seconds of bus
// time after the one before, so each new frame's entry in that index lands
// beside the last one's, on a page that is still in the cache, where an index
// of the digits alone (whose first digits are the low byte of the bus time)
// sent each frame to a random page of it: once that index outgrew the page
// cache, every frame cost a page read and a page write. The pair is as unique
// as the digits, since the bus time is read from them. SQLite cannot drop a
// column's UNIQUE, so the table is made anew with the same columns, ids and
// rows (receptions keep pointing at the same ids).
constexpr const char* kSchemaVersion3 =
    "CREATE TABLE frames_v3 (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  frame_hex TEXT NOT NULL,\n"
    "  bus_time INTEGER NOT NULL,\n"
    "  mux_slot INTEGER,\n"
    "  received_utc TEXT,\n"
    "  solar_panel_1_current REAL,\n"
    "  solar_panel_2_current REAL,\n"
    "  solar_panel_3_current REAL,\n"
    "  solar_panel_4_current REAL,\n"
    "  solar_panel_1_temp REAL,\n"
    "  solar_panel_2_temp REAL,\n"
    "  solar_panel_3_temp REAL,\n"
    "  solar_panel_4_temp REAL,\n"
    "  bus_pow_port_stat REAL,\n"
    "  startup_counter REAL,\n"
    "  sc_to_ground_id REAL,\n"
    "  experiment_phase REAL,\n"
    "  payload_1_temp REAL,\n"
    "  radiation_value REAL,\n"
    "  mhx_current REAL,\n"
    "  mhx_voltage REAL,\n"
    "  battery_voltage REAL,\n"
    "  comm_voltage REAL,\n"
    "  sensor_voltage REAL,\n"
    "  bus_voltage REAL,\n"
    "  payload_heater_i REAL,\n"
    "  payload_curr REAL,\n"
    "  bus_data_page REAL,\n"
    "  regfile_wrap_cnt REAL,\n"
    "  payload_dat_page REAL,\n"
    "  median_crd_temp REAL,\n"
    "  well_number REAL,\n"
    "  taos_red_led REAL,\n"
    "  taos_green_led REAL,\n"
    "  taos_blue_led REAL\n"
    ");\n"
    "INSERT INTO frames_v3 SELECT * FROM frames ORDER BY id;\n"
    "DROP TABLE frames;\n"
    "ALTER TABLE frames_v3 RENAME TO frames;\n"
    "CREATE UNIQUE INDEX frames_by_bus_time ON frames (bus_time, frame_hex);\n"
    "CREATE INDEX frames_in_archive_order ON frames (received_utc IS NULL, received_utc);\n";

void UpgradeToVersion3(SqliteDatabase& db) {
  db.Execute(kSchemaVersion3);
}

// Step k takes an archive from version k to k + 1.
using UpgradeStep = void (*)(SqliteDatabase&);
constexpr UpgradeStep kUpgradeSteps[] = {CreateVersion1, UpgradeToVersion2, UpgradeToVersion3};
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
  return std::string(kSchemaVersion1) + kSchemaVersion2 + kSchemaVersion3;
}

}  // namespace kestrovan
