#include "server/server_log_stream.h"

#include "decoder/receive_time.h"
#include "server/server_range.h"

namespace kestrovan {

namespace {
// Rows fetched at a time: about 64 KiB of lines, one read of the line reader.
constexpr const char* kFetchSql = "FETCH 1000 FROM frames_in_order";

// Each frame's stations in the order they received it, one a line, as the
// file's stream reads them (string_agg leaves out receptions of logs
// without a station).
constexpr const char* kStationsOfFrame =
    "(SELECT string_agg(logs.station, chr(10) ORDER BY receptions.received_utc IS NULL, "
    "receptions.received_utc, logs.id) FROM receptions JOIN logs ON logs.id = receptions.log_id "
    "WHERE receptions.frame_id = frames.id)";
}  // namespace

ServerLogStream::ServerLogStream(PgConnection& db, const TimeRange& range, const FrameIdSet* only)
    : db_(db), only_(only) {
  try {
    db_.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    SetServerRange(db_, range);
    db_.Execute("DECLARE frames_in_order NO SCROLL CURSOR FOR SELECT frame_hex, " +
                ServerUtcText("received_utc") + ", " + kStationsOfFrame +
                ", id FROM frames WHERE " + ServerRangeCondition(range, "received_utc") +
                kArchiveOrder);
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

ServerLogStream::~ServerLogStream() {
  db_.RollbackQuietly();
}

void ServerLogStream::FetchLines() {
  try {
    // A fill that adds no line would end the log: fetch on past frames left out.
    for (bool added = false; !added;) {
      const PgResult rows = db_.Query(kFetchSql);
      if (rows.Rows() == 0) {
        EndOfFrames();
        return;
      }
      for (int i = 0; i < rows.Rows(); ++i) {
        if (only_ != nullptr && !only_->Holds(rows.Integer(i, 3))) continue;
        AddFrameLine(rows.Text(i, 0));
        QueueReceipt(rows.IsNull(i, 1) ? std::nullopt : ParseArchiveUtc(rows.Text(i, 1)),
                     rows.IsNull(i, 2) ? std::string_view() : rows.Text(i, 2));
        added = true;
      }
    }
  } catch (const PgError& e) {
    Fail(e.what());
  }
}

}  // namespace kestrovan
