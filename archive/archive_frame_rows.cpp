/*
 * Adds decoded frames to an archive's frames table once each, keyed by bus time and upper-case
 * digits, keeping each frame's earliest known receive time. The constructor prepares an insert, a
 * lookup and a time update; Add runs the insert, and when the conflict clause skipped it, looks up
 * the existing row and moves its time earlier if the new one sorts first.
 */
#include "archive/archive_frame_rows.h"

#include <string>

#include "archive/channel_columns.h"
#include "decoder/channels.h"

namespace kestrovan {

namespace {

std::string InsertFrameSql() {
  std::string sql = "INSERT INTO frames (frame_hex, bus_time, mux_slot, received_utc";
  // Channel c is bound to parameter 5 + c, so it lands in the c-th column listed here.
  for (const std::string& column : ChannelColumnNames()) sql += ", " + column;
  sql += ") VALUES (?, ?, ?, ?";
  for (int i = 0; i < kChannelCount; ++i) sql += ", ?";
  // A frame already held under the same bus time and digits is skipped without an error.
  sql += ") ON CONFLICT (bus_time, frame_hex) DO NOTHING";
  return sql;
}

constexpr int kFirstChannelParameter = 5;

}  // namespace

ArchiveFrameRows::ArchiveFrameRows(SqliteDatabase& db)
    : db_(db),
      insert_(db, InsertFrameSql()),
      find_(db, "SELECT id, received_utc FROM frames WHERE bus_time = ? AND frame_hex = ?"),
      setTime_(db, "UPDATE frames SET received_utc = ? WHERE id = ?") {}

ArchiveFrameRows::Row ArchiveFrameRows::Add(const FrameRecord& frame, std::string_view hex,
                                            const std::optional<std::string_view>& time) {
  // The digits and the time are bound without a copy: both stay as they are
  // until this frame's statements have run, and each is bound anew for every
  // frame.
  insert_.BindWithoutCopy(1, hex);
  insert_.Bind(2, static_cast<std::int64_t>(frame.BusTime));
  const int slot = frame.MuxSlot();
  insert_.Bind(3, static_cast<std::int64_t>(slot));
  if (time) {
    insert_.BindWithoutCopy(4, *time);
  } else {
    insert_.BindNull(4);
  }
  const ChannelTable& channels = DefaultChannels();
  for (int c = 0; c < kChannelCount; ++c) {
    const auto channel = static_cast<std::size_t>(c);
    // Channels this frame's mux slot does not carry are stored as NULL, not as the frame's value.
    if (channels[channel].CarriedIn(slot)) {
      insert_.Bind(kFirstChannelParameter + c, frame.Values[channel]);
    } else {
      insert_.BindNull(kFirstChannelParameter + c);
    }
  }
  insert_.Step();
  insert_.Reset();

  Row row;
  // One changed row means the insert ran; zero means the conflict clause skipped it.
  if (db_.Changes() == 1) {
    row.Id = db_.LastInsertId();
    row.New = true;
    return row;
  }
  // Known already: this reception may be the earliest.
  find_.Bind(1, static_cast<std::int64_t>(frame.BusTime));
  find_.BindWithoutCopy(2, hex);
  find_.Step();
  row.Id = find_.Integer(0);
  // Compared as text; a reception without a time never changes the row, while a row holding NULL
  // takes any known time.
  const bool earlier = time && (find_.IsNull(1) || *time < find_.Text(1));
  find_.Reset();
  if (earlier) {
    setTime_.BindWithoutCopy(1, *time);
    setTime_.Bind(2, row.Id);
    setTime_.Step();
    setTime_.Reset();
  }
  return row;
}

}  // namespace kestrovan
