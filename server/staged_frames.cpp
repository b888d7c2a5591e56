#include "server/staged_frames.h"

#include <optional>

#include "archive/channel_columns.h"

namespace kestrovan {

namespace {

// A run's frames as read: dropped with its transaction.
std::string CreateStagedFramesSqlText() {
  std::string sql =
      "CREATE TEMP TABLE staged_frames (line_number bigint, frame_hex text, bus_time bigint, "
      "mux_slot bigint, received_utc timestamptz";
  for (const std::string& column : ChannelColumnNames()) sql += ", " + column + " double precision";
  return sql + ") ON COMMIT DROP";
}

// Each staged frame the archive holds already, with its row's id and time,
// found through the frame_hex index: one descent a frame, whatever the
// archive's size. The statements after it join this small table, not
// `frames`, which the planner would hash whole.
const std::string kStagedFrameIdsSql =
    std::string(
        "CREATE TEMP TABLE staged_frame_ids ON COMMIT DROP AS SELECT f.id, f.frame_hex, "
        "f.received_utc FROM frames f WHERE ") +
    kStagedFramesOnlySql;

// ", a.solar_panel_1_current, a.solar_panel_2_current, ..." for `table` "a.".
std::string ChannelList(const std::string& table) {
  std::string list;
  for (const std::string& column : ChannelColumnNames()) list += ", " + table + column;
  return list;
}

// The answer of both inserts below: how many frames were added, how many
// were looked for, and the first added frame in archive order (its time,
// then its id; nothing when none was added).
constexpr const char* kFirstAddedSql =
    ", first_added AS (SELECT id, received_utc FROM added ORDER BY received_utc IS NULL, "
    "received_utc, id LIMIT 1) SELECT (SELECT count(*) FROM found), (SELECT count(*) FROM ";
constexpr const char* kFirstAddedColumnsSql =
    ", (SELECT received_utc FROM first_added), (SELECT id FROM first_added)";

// The frames the archive lacks, with the values of their first line and
// the earliest reception's time. Their ids are drawn in the order of their
// first lines, so that frames enter the archive in log order as they do a
// file (archive order breaks ties by id); they are inserted in frame order,
// so that importers meeting the same frames take the unique index's locks
// in one order and never deadlock. A frame another importer inserted in
// the meantime is left out by ON CONFLICT (its drawn id stays unused).
// Which frames and ids is found on the narrow columns alone; a frame's
// values join them once, at the insert. Frame order compares bytes ("C"):
// the archive's own order for hex digits, and a sort without the locale's
// rules takes a fraction of the time. The ids' sequence is looked up once
// for the statement (a subquery), not once a frame: finding it by name
// took longer than drawing the id. The rows added join staged_frame_ids.
// Which staged frames that table holds is found comparing bytes too: the
// planner, knowing nothing of it, may sort both sides to merge them.
// `listNew`: the frames added are also listed in new_frames.
// Answers how many frames were added, and how many the archive lacked
// when looked for (more when another importer added some meanwhile).
std::string InsertNewFramesSql(bool listNew) {
  const std::string channels = ChannelList("");
  const std::string staged = ChannelList("s.");
  return std::string(
             "WITH firsts AS (SELECT frame_hex, min(line_number) AS first_line, "
             "min(received_utc) AS earliest FROM staged_frames s WHERE NOT EXISTS (SELECT 1 FROM "
             "staged_frame_ids k WHERE k.frame_hex = s.frame_hex COLLATE \"C\") GROUP BY "
             "frame_hex), "
             "fresh AS (SELECT nextval((SELECT pg_get_serial_sequence('frames', 'id')::regclass)) "
             "AS new_id, * FROM (SELECT * FROM firsts ORDER BY first_line) unheard), "
             "added AS (INSERT INTO frames (id, frame_hex, bus_time, mux_slot, received_utc") +
         channels +
         ") OVERRIDING SYSTEM VALUE SELECT n.new_id, s.frame_hex, s.bus_time, s.mux_slot, "
         "n.earliest" +
         staged +
         " FROM fresh n JOIN staged_frames s ON s.line_number = n.first_line AND s.frame_hex = "
         "n.frame_hex ORDER BY s.frame_hex COLLATE \"C\" ON CONFLICT (frame_hex) DO NOTHING "
         "RETURNING id, frame_hex, received_utc)" +
         (listNew ? ", listed AS (INSERT INTO new_frames SELECT frame_hex FROM added)" : "") +
         ", found AS (INSERT INTO staged_frame_ids SELECT id, frame_hex, received_utc FROM added "
         "RETURNING 1)" +
         kFirstAddedSql + "fresh)" + kFirstAddedColumnsSql;
}

// The usual case in one pass: every staged frame the archive lacks is on
// one line only, and no other importer adds it meanwhile. Each is inserted
// as staged, in log order, its id drawn in that order: the ids and receive
// times then mostly grow, so the archive's id and time indexes take each
// row at their right edge. Importers of overlapping passes meet the same
// frames in the same order, so they cannot deadlock. A frame on two lines,
// or one another importer has inserted, fails the statement instead (a
// unique violation), and a deadlock with an importer that met frames in
// another order is broken by the server; either way the statement is
// undone and InsertNewFramesSql does the work. Answers as it does.
std::string InsertFramesOfOneLineSql(bool listNew) {
  const std::string channels = ChannelList("");
  const std::string staged = ChannelList("s.");
  return std::string(
             "WITH added AS (INSERT INTO frames (id, frame_hex, bus_time, mux_slot, "
             "received_utc") +
         channels +
         ") OVERRIDING SYSTEM VALUE SELECT nextval((SELECT pg_get_serial_sequence('frames', "
         "'id')::regclass)), s.frame_hex, s.bus_time, s.mux_slot, s.received_utc" +
         staged +
         " FROM staged_frames s WHERE NOT EXISTS (SELECT 1 FROM staged_frame_ids k WHERE "
         "k.frame_hex = s.frame_hex COLLATE \"C\") ORDER BY s.line_number RETURNING id, "
         "frame_hex, received_utc)" +
         (listNew ? ", listed AS (INSERT INTO new_frames SELECT frame_hex FROM added)" : "") +
         ", found AS (INSERT INTO staged_frame_ids SELECT id, frame_hex, received_utc FROM added "
         "RETURNING 1)" +
         kFirstAddedSql + "found)" + kFirstAddedColumnsSql;
}

// The staged frames another importer inserted while this one looked: left
// out by ON CONFLICT above, their rows are looked up now. Byte comparison
// as above.
const std::string kStagedFramesInsertedMeanwhileSql =
    "INSERT INTO staged_frame_ids SELECT f.id, f.frame_hex, f.received_utc FROM frames f WHERE "
    "f.frame_hex = ANY(ARRAY(SELECT s.frame_hex FROM staged_frames s WHERE NOT EXISTS (SELECT 1 "
    "FROM staged_frame_ids i WHERE i.frame_hex = s.frame_hex COLLATE \"C\")))";

// How often the careful insert is tried when the server breaks a deadlock.
constexpr int kDeadlockAttempts = 5;

// Frames held before whose staged reception is earlier than their time.
// Keyed by id, so that the update below finds each row in `frames` through
// its primary key and each earlier time through this key, whichever way the
// planner joins them (it cannot know how many ids the array holds).
constexpr const char* kCreateEarlierTimesSql =
    "CREATE TEMP TABLE earlier_times (id bigint PRIMARY KEY, t timestamptz NOT NULL) ON COMMIT "
    "DROP";
constexpr const char* kListEarlierTimesSql =
    "INSERT INTO earlier_times SELECT i.id, e.t FROM staged_frame_ids i JOIN (SELECT frame_hex, "
    "min(received_utc) AS t FROM staged_frames GROUP BY frame_hex) e ON e.frame_hex = i.frame_hex "
    "WHERE e.t IS NOT NULL AND (i.received_utc IS NULL OR i.received_utc > e.t)";

// Those frames get the earlier time. Their time is judged again on the row
// as locked (another importer may have given an earlier one since), and
// the rows are locked in frame order too.
constexpr const char* kEarlierTimesSql =
    "WITH later AS (SELECT f.id, e.t FROM frames f JOIN earlier_times e ON e.id = f.id "
    "WHERE f.id = ANY(ARRAY(SELECT id FROM earlier_times)) AND (f.received_utc IS NULL OR "
    "f.received_utc > e.t) ORDER BY f.frame_hex FOR NO KEY UPDATE OF f) "
    "UPDATE frames SET received_utc = later.t FROM later WHERE frames.id = later.id";

}  // namespace

std::string CreateStagedFramesSql() {
  return CreateStagedFramesSqlText();
}

MergedFrames MergeStagedFrames(PgConnection& db, NewFrames newFrames) {
  // Sorts and hashes of a log's frames in memory, not in files: a few
  // tens of megabytes for a pass, for this transaction only.
  db.Execute("SET LOCAL work_mem = '64MB'");
  // The planner knows nothing of a fresh temporary table: it learns the
  // columns the statements join and group on, not the channels' values.
  db.Execute("ANALYZE staged_frames (line_number, frame_hex, received_utc)");
  // Inserted first, then the earlier times: a frame another importer commits
  // in between is then looked up, and its time corrected; a time found
  // before the insert is judged again on the locked row.
  const bool listNew = newFrames == NewFrames::Listed;
  if (listNew) db.Execute("CREATE TEMP TABLE new_frames (frame_hex text) ON COMMIT DROP");
  const std::int64_t heldBefore = db.Query(kStagedFrameIdsSql).Affected();
  db.Execute("SAVEPOINT frames_insert");
  std::optional<PgResult> inserted;
  try {
    inserted.emplace(db.Query(InsertFramesOfOneLineSql(listNew)));
  } catch (const PgError& e) {
    if (e.SqlState() != kUniqueViolation && e.SqlState() != kDeadlockDetected) throw;
    // A frame met again, or met meanwhile: undone, the frames are inserted
    // the careful way. That statement deadlocks only with an importer in
    // the fast statement above (frames met in another order); it is done
    // again once the server has broken the deadlock.
    for (int attempt = 1; !inserted; ++attempt) {
      db.Execute("ROLLBACK TO SAVEPOINT frames_insert");
      try {
        inserted.emplace(db.Query(InsertNewFramesSql(listNew)));
      } catch (const PgError& again) {
        if (again.SqlState() != kDeadlockDetected || attempt == kDeadlockAttempts) throw;
      }
    }
  }
  db.Execute("RELEASE SAVEPOINT frames_insert");
  const std::int64_t added = inserted->Integer(0, 0);
  const std::int64_t lookedFor = inserted->Integer(0, 1);
  if (lookedFor > added) db.Execute(kStagedFramesInsertedMeanwhileSql);
  // When the archive held none of the staged frames and every one went in,
  // each has its earliest staged time already.
  MergedFrames merged;
  merged.Added = added;
  if (added > 0) {
    if (!inserted->IsNull(0, 2)) merged.FirstAddedTime = std::string(inserted->Text(0, 2));
    merged.FirstAddedId = inserted->Integer(0, 3);
  }
  if (heldBefore == 0 && lookedFor == added) return merged;
  db.Execute(kCreateEarlierTimesSql);
  if (db.Query(kListEarlierTimesSql).Affected() > 0) {
    merged.TimesChanged = db.Query(kEarlierTimesSql).Affected() > 0;
  }
  return merged;
}

bool AddedFramesComeLast(PgConnection& db, const MergedFrames& merged) {
  if (merged.Added == 0) return true;
  // The frames from the first added one on, through the archive order's
  // index: all of them added ones when nothing else lies among or after
  // them. At most one more than were added is read.
  const std::string id = std::to_string(merged.FirstAddedId);
  const std::string limit = std::to_string(merged.Added + 1);
  const std::string order = " ORDER BY (received_utc IS NULL), received_utc, id LIMIT " + limit;
  const PgResult after =
      merged.FirstAddedTime
          ? db.Query(
                "SELECT count(*) FROM (SELECT 1 FROM frames WHERE ((received_utc IS NULL), "
                "received_utc, id) >= (false, $1::timestamptz, $2::bigint)" +
                    order + ") x",
                {*merged.FirstAddedTime, id})
          : db.Query(
                "SELECT count(*) FROM (SELECT 1 FROM frames WHERE received_utc IS NULL AND "
                "id >= $1::bigint" +
                    order + ") x",
                {id});
  return after.Integer(0, 0) == merged.Added;
}

}  // namespace kestrovan
