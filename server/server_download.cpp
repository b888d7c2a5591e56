/*
 * Copies part of the server's archive into an SQLite archive file. DownloadToArchiveFile opens one
 * read-only repeatable-read snapshot on the server and one transaction on the file. It then
 * streams three COPY queries, for frames, logs and receptions, through CopyIntoFile, which binds
 * each row's fields to one prepared insert by column position. Any exception rolls the server back
 * and is rethrown before transaction.Commit() is reached.
 */
#include "server/server_download.h"

#include <algorithm>
#include <charconv>

#include "archive/channel_columns.h"
#include "server/copy_text.h"
#include "server/server_range.h"
#include "server/server_text.h"

namespace kestrovan {

namespace {

// Each row of a COPY ... TO STDOUT into an SQLite insert of as many
// parameters: integers for columns before `firstReal`, except those listed
// as `textColumns`, doubles from `firstReal` on; the column `bytesColumn`
// (bytea) as a BLOB.
void CopyIntoFile(PgConnection& db, const std::string& copy, SqliteDatabase& file,
                  const std::string& insert, std::vector<int> textColumns, int firstReal,
                  int bytesColumn = -1) {
  SqliteStatement statement(file, insert);
  db.CopyOut(copy, [&](std::string_view row) {
    // A field that is nullopt is a COPY NULL; SQLite parameters count from 1, so field c binds to
    // c + 1.
    const std::vector<std::optional<std::string>> fields = SplitCopyRow(row);
    for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
      const std::optional<std::string>& field = fields[static_cast<std::size_t>(c)];
      if (!field) {
        statement.BindNull(c + 1);
      } else if (c == bytesColumn) {
        statement.BindBlob(c + 1, BytesOfBytea(*field));
      } else if (c >= firstReal) {
        double value = 0;
        std::from_chars(field->data(), field->data() + field->size(), value);
        statement.Bind(c + 1, value);
      } else if (std::find(textColumns.begin(), textColumns.end(), c) != textColumns.end()) {
        statement.Bind(c + 1, std::string_view(*field));
      } else {
        std::int64_t value = 0;
        std::from_chars(field->data(), field->data() + field->size(), value);
        statement.Bind(c + 1, value);
      }
    }
    // Reset after each Step lets the one prepared statement take every row.
    statement.Step();
    statement.Reset();
  });
}

}  // namespace

void DownloadToArchiveFile(PgConnection& db, const TimeRange& range, MissionArchive& into) {
  SqliteDatabase& file = into.Database();
  SqliteTransaction transaction(file);
  // One snapshot, so the frames, logs and receptions copied all agree with each other.
  db.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  try {
    SetServerRange(db, range);
    const std::string inRange = ServerRangeCondition(range, "f.received_utc");
    // Doubles as the shortest text that reads back the same.
    db.Execute("SET LOCAL extra_float_digits = 1");

    // The first five fields are fixed and the channel columns follow; frame_hex (1) and the time
    // text (4) bind as text, bus_time and mux_slot as integers, and fields from 5 on as doubles.
    std::string columns = "id, frame_hex, bus_time, mux_slot, received_utc";
    std::string values = "?, ?, ?, ?, ?";
    std::string selected =
        "f.id, f.frame_hex, f.bus_time, f.mux_slot, " + ServerUtcText("f.received_utc");
    for (const std::string& column : ChannelColumnNames()) {
      columns += ", " + column;
      values += ", ?";
      selected += ", f." + column;
    }
    CopyIntoFile(db, "COPY (SELECT " + selected + " FROM frames f WHERE " + inRange + ") TO STDOUT",
                 file, "INSERT INTO frames (" + columns + ") VALUES (" + values + ")", {1, 4}, 5);

    // A path kept as its bytes goes back to the file as them, a BLOB.
    std::string logs = "SELECT id, path, path_bytes, station, " + ServerUtcText("imported_utc") +
                       ", frame_lines, new_frames, cut_frames, content_bytes, content_sha256, "
                       "head_sha256 FROM logs";
    // Only the logs holding a reception of a frame within the range.
    if (range.Limited()) {
      logs +=
          " WHERE id IN (SELECT r.log_id FROM receptions r JOIN frames f ON f.id = r.frame_id "
          "WHERE " +
          inRange + ")";
    }
    // A firstReal of 1 << 30 means no field binds as a double; path_bytes (field 2, parameter ?3)
    // binds as a BLOB, and coalesce keeps it over the text path when present.
    CopyIntoFile(db, "COPY (" + logs + ") TO STDOUT", file,
                 "INSERT INTO logs (id, path, station, imported_utc, frame_lines, new_frames, "
                 "cut_frames, content_bytes, content_sha256, head_sha256) VALUES (?1, "
                 "coalesce(?3, ?2), ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                 {1, 3, 4, 9, 10}, 1 << 30, 2);
    // Only the time (field 3) is text; every other field binds as an integer.
    CopyIntoFile(
        db,
        "COPY (SELECT r.frame_id, r.log_id, r.line_number, " + ServerUtcText("r.received_utc") +
            " FROM receptions r JOIN frames f ON f.id = r.frame_id WHERE " + inRange +
            ") TO STDOUT",
        file,
        "INSERT INTO receptions (frame_id, log_id, line_number, received_utc) VALUES (?, ?, ?, ?)",
        {3}, 1 << 30);
    db.Execute("COMMIT");
  } catch (...) {
    db.RollbackQuietly();
    throw;
  }
  transaction.Commit();
}

}  // namespace kestrovan
