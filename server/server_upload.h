#pragma once

#include <cstdint>

#include "archive/archive_types.h"
#include "decoder/file_path.h"
#include "server/pg_connection.h"

namespace kestrovan {

// Sends an archive file's frames, logs and receptions within `range` to the
// server in one transaction, and adds only what the server lacks: frames by
// their hex digits (an earlier receive time corrects the server's), logs by
// station and bytes, or path, station and time of import for logs without
// an identity (as a merge of two files knows them), receptions once each. A
// range-limited upload takes the logs with a reception in the range, and a
// log row it makes counts what it brought. Sending the same file twice adds
// nothing.
struct UploadCounts {
  std::int64_t NewFrames = 0;    // frames the server did not hold
  std::int64_t WithoutTime = 0;  // frames sent without a receive time
};
UploadCounts UploadArchiveFile(PgConnection& db, const BytePath& file, const TimeRange& range);

}  // namespace kestrovan
