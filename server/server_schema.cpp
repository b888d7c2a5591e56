#include "server/server_schema.h"

#include "archive/archive_schema.h"
#include "archive/channel_columns.h"

namespace kestrovan {

namespace {

// Version 1: the file's public schema in PostgreSQL's types. SQLite's
// INTEGER is bigint (identities from an identity column), REAL is double
// precision, the receive and import times are timestamptz (UTC); the
// channel columns are written out, so that a later channel table cannot
// change what version 1 is.
constexpr const char* kSchemaVersion1 =
    "CREATE TABLE frames (\n"
    "  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,\n"
    "  frame_hex text UNIQUE NOT NULL,\n"
    "  bus_time bigint,\n"
    "  mux_slot bigint,\n"
    "  received_utc timestamptz,\n"
    "  solar_panel_1_current double precision,\n"
    "  solar_panel_2_current double precision,\n"
    "  solar_panel_3_current double precision,\n"
    "  solar_panel_4_current double precision,\n"
    "  solar_panel_1_temp double precision,\n"
    "  solar_panel_2_temp double precision,\n"
    "  solar_panel_3_temp double precision,\n"
    "  solar_panel_4_temp double precision,\n"
    "  bus_pow_port_stat double precision,\n"
    "  startup_counter double precision,\n"
    "  sc_to_ground_id double precision,\n"
    "  experiment_phase double precision,\n"
    "  payload_1_temp double precision,\n"
    "  radiation_value double precision,\n"
    "  mhx_current double precision,\n"
    "  mhx_voltage double precision,\n"
    "  battery_voltage double precision,\n"
    "  comm_voltage double precision,\n"
    "  sensor_voltage double precision,\n"
    "  bus_voltage double precision,\n"
    "  payload_heater_i double precision,\n"
    "  payload_curr double precision,\n"
    "  bus_data_page double precision,\n"
    "  regfile_wrap_cnt double precision,\n"
    "  payload_dat_page double precision,\n"
    "  median_crd_temp double precision,\n"
    "  well_number double precision,\n"
    "  taos_red_led double precision,\n"
    "  taos_green_led double precision,\n"
    "  taos_blue_led double precision\n"
    ");\n"
    "CREATE INDEX frames_in_archive_order ON frames ((received_utc IS NULL), received_utc, id);\n"
    "CREATE TABLE channels (\n"
    "  number bigint PRIMARY KEY,\n"
    "  name text NOT NULL,\n"
    "  unit text NOT NULL,\n"
    "  column_name text UNIQUE NOT NULL\n"
    ");\n"
    "CREATE TABLE logs (\n"
    "  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,\n"
    "  path text NOT NULL,\n"
    "  station text,\n"
    "  imported_utc timestamptz NOT NULL,\n"
    "  frame_lines bigint NOT NULL,\n"
    "  new_frames bigint NOT NULL,\n"
    "  cut_frames bigint NOT NULL\n"
    ");\n"
    "CREATE TABLE receptions (\n"
    "  frame_id bigint NOT NULL REFERENCES frames (id),\n"
    "  log_id bigint NOT NULL REFERENCES logs (id),\n"
    "  line_number bigint NOT NULL,\n"
    "  received_utc timestamptz,\n"
    "  PRIMARY KEY (frame_id, log_id, line_number)\n"
    ");\n";

// Which program and version a database holds.
constexpr const char* kVersionTable =
    "CREATE TABLE archive_schema (\n"
    "  application text NOT NULL,\n"
    "  version integer NOT NULL\n"
    ");\n";
constexpr const char* kApplication = "kestrovan";

// The advisory lock that serialises schema changes ("KSTV").
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1263752278)";

void CreateVersion1(PgConnection& db) {
  db.Execute(kSchemaVersion1);
  const ChannelTable& channels = DefaultChannels();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    db.Query("INSERT INTO channels VALUES ($1, $2, $3, $4)",
             {std::to_string(i), TrimmedName(channels[i]), UnitUtf8(channels[i]),
              ChannelColumnNames()[i]});
  }
}

// Version 2, as the file's: a log is known by its bytes (how many were
// read, their SHA-256, the SHA-256 of the first 4 KiB to find candidates
// by). Logs of version 1 keep NULL there and are known by path and station.
constexpr const char* kSchemaVersion2 =
    "ALTER TABLE logs ADD COLUMN content_bytes bigint;\n"
    "ALTER TABLE logs ADD COLUMN content_sha256 text;\n"
    "ALTER TABLE logs ADD COLUMN head_sha256 text;\n"
    "CREATE INDEX logs_by_head ON logs (head_sha256);\n";

void UpgradeToVersion2(PgConnection& db) {
  db.Execute(kSchemaVersion2);
}

// Version 3: a log's path that is not UTF-8 (text refuses it) is kept as its
// bytes beside the readable text (server/server_text.h). And receptions no
// longer check their frame and log on the server, as the file does not:
// each check locked the frame's row and logged that, a write per
// reception that cost more than the reception itself. An import adds a
// reception only for a frame it joined in its own transaction and the log
// row it holds, and no role may delete.
constexpr const char* kSchemaVersion3 =
    "ALTER TABLE logs ADD COLUMN path_bytes bytea;\n"
    "ALTER TABLE receptions DROP CONSTRAINT receptions_frame_id_fkey, DROP CONSTRAINT "
    "receptions_log_id_fkey;\n";

void UpgradeToVersion3(PgConnection& db) {
  db.Execute(kSchemaVersion3);
}

// Step k takes an archive from version k to k + 1.
using UpgradeStep = void (*)(PgConnection&);
constexpr UpgradeStep kUpgradeSteps[] = {CreateVersion1, UpgradeToVersion2, UpgradeToVersion3};
static_assert(std::size(kUpgradeSteps) == kServerSchemaVersion);

}  // namespace

ServerArchiveKind RecogniseServerArchive(PgConnection& db) {
  ServerArchiveKind kind;
  // Read from the catalog's table in the statement's snapshot: to_regclass
  // may answer from a cache that has not yet heard of another importer's
  // table, made while this one waited for the schema's lock.
  const PgResult table = db.Query(
      "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
      "tablename = 'archive_schema')");
  if (table.Text(0, 0) == "t") {
    const PgResult version = db.Query("SELECT application, version FROM archive_schema");
    kind.Ours = version.Rows() == 1 && version.Text(0, 0) == kApplication;
    if (kind.Ours) kind.Version = static_cast<int>(version.Integer(0, 1));
  }
  const PgResult tables =
      db.Query("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
  kind.Empty = tables.Integer(0, 0) == 0;
  return kind;
}

void UpgradeServerArchive(PgConnection& db) {
  // Most opens find the current version: nothing to write, no lock.
  ServerArchiveKind kind = RecogniseServerArchive(db);
  if (kind.Ours && kind.Version == kServerSchemaVersion) return;
  if (kind.Ours && kind.Version > kServerSchemaVersion) {
    throw ArchiveRefused("an archive of a newer schema (version " + std::to_string(kind.Version) +
                         "); a newer kestrovan-decode reads it");
  }
  db.Execute("BEGIN");
  try {
    db.Execute(kSchemaLock);
    // Another importer may have made or upgraded it while this one waited.
    kind = RecogniseServerArchive(db);
    if (!kind.Ours && !kind.Empty) {
      throw ArchiveRefused("the database holds tables of another program");
    }
    if (kind.Version > kServerSchemaVersion) {
      throw ArchiveRefused("an archive of a newer schema (version " + std::to_string(kind.Version) +
                           "); a newer kestrovan-decode reads it");
    }
    if (!kind.Ours) {
      db.Execute(kVersionTable);
      db.Query("INSERT INTO archive_schema VALUES ($1, 0)", {std::string(kApplication)});
    }
    for (int v = kind.Version; v < kServerSchemaVersion; ++v) {
      kUpgradeSteps[static_cast<std::size_t>(v)](db);
    }
    db.Query("UPDATE archive_schema SET version = $1", {std::to_string(kServerSchemaVersion)});
    db.Execute("COMMIT");
  } catch (...) {
    db.RollbackQuietly();
    throw;
  }
}

std::string ServerSchemaSql() {
  return std::string(kVersionTable) + kSchemaVersion1 + kSchemaVersion2 + kSchemaVersion3;
}

}  // namespace kestrovan
