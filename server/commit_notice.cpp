/*
 * Sends a transaction's commit notices after taking the writers' transaction-level advisory lock,
 * which the server holds until commit or rollback.
 */
#include "server/commit_notice.h"

#include "server/server_archive.h"

namespace kestrovan {

namespace {

// The writers' turn at the archive's end ("KSTW").
constexpr const char* kArchiveEndLockSql = "SELECT pg_advisory_xact_lock(1263752280)";

}  // namespace

void TellCommit(PgConnection& db, const std::string& payload, const MergedFrames* merged) {
  db.Execute(kArchiveEndLockSql);
  // The appended notice goes out only for frames that moved no time earlier and all come after
  // every other frame, and always before the general notice.
  if (merged != nullptr && !merged->TimesChanged && AddedFramesComeLast(db, *merged)) {
    db.Query("SELECT pg_notify($1, $2)", {std::string(kArchiveAppendedChannel), payload});
  }
  db.Query("SELECT pg_notify($1, $2)", {std::string(kArchiveNotifyChannel), payload});
}

}  // namespace kestrovan
