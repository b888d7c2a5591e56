#include "server/server_log_stream.h"

#include "archive/receive_time.h"
#include "decoder/frame.h"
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

ServerLogStream::ServerLogStream(PgConnection& db, const TimeRange& range) : db_(db) {
  try {
    db_.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    SetServerRange(db_, range);
    db_.Execute("DECLARE frames_in_order NO SCROLL CURSOR FOR SELECT frame_hex, " +
                ServerUtcText("received_utc") + ", " + kStationsOfFrame + " FROM frames WHERE " +
                ServerRangeCondition(range, "received_utc") + kServerArchiveOrder);
  } catch (const PgError& e) {
    failure_ = e.what();
    done_ = true;
  }
}

ServerLogStream::~ServerLogStream() {
  db_.RollbackQuietly();
}

ServerLogStream::int_type ServerLogStream::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  buffer_.clear();
  try {
    if (!done_) {
      const PgResult rows = db_.Query(kFetchSql);
      if (rows.Rows() == 0) done_ = true;
      for (int i = 0; i < rows.Rows(); ++i) {
        buffer_ += kFrameMarker;
        buffer_ += rows.Text(i, 0);
        buffer_ += '\n';
        ++frames_;
        QueueReceipt(rows.IsNull(i, 1) ? std::nullopt : ParseArchiveUtc(rows.Text(i, 1)),
                     rows.IsNull(i, 2) ? std::string_view() : rows.Text(i, 2));
      }
    }
  } catch (const PgError& e) {
    failure_ = e.what();
    done_ = true;
  }
  if (buffer_.empty()) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace kestrovan
