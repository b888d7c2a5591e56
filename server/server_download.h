#pragma once

#include "archive/mission_archive.h"
#include "server/pg_connection.h"

namespace kestrovan {

// Copies the server's frames received within `range`, their receptions and
// the logs that hold them (all logs when the range is not limited) into
// `into`, a new archive file, keeping the server's ids: read as an archive
// given as LOG, it is the server's archive order, and merged into a
// station's archive it brings exactly what a merge of the server would.
// One snapshot of the server; one transaction of the file.
void DownloadToArchiveFile(PgConnection& db, const TimeRange& range, MissionArchive& into);

}  // namespace kestrovan
