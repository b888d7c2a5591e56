#pragma once

#include "archive/archive_types.h"
#include "archive/frame_id_set.h"
#include "archive/frame_line_stream.h"
#include "server/pg_connection.h"

namespace kestrovan {

// A server archive read as a log, as ArchiveLogStream reads a file: one
// line "kestrovan.org " + hex digits per frame, in archive order, within a
// time range, with each frame's receipt (its receive time and the stations
// of its receptions) for FrameReceipts. A server-side cursor hands over a
// thousand rows at a time, so memory stays small for any size; the whole
// pass reads one snapshot.
class ServerLogStream final : public FrameLineStream {
 public:
  // Reads through `db`, which must stay open while the stream is read.
  // With `only`, which must outlive the stream, the frames it holds alone.
  ServerLogStream(PgConnection& db, const TimeRange& range, const FrameIdSet* only = nullptr);
  ~ServerLogStream() override;

 private:
  void FetchLines() override;

  PgConnection& db_;
  const FrameIdSet* only_;
};

}  // namespace kestrovan
