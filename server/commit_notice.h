#pragma once

#include <string>

#include "server/pg_connection.h"

namespace kestrovan {

// The NOTIFY channel a writer signals just before a commit whose frames all
// came after every other frame of the archive, with no frame given an
// earlier time: a reader that knows the archive up to its last frame need
// only read the frames after it. It comes before the same transaction's
// kArchiveNotifyChannel notice, so a reader pairs each commit's notice
// with the one just before it.
inline constexpr const char* kArchiveAppendedChannel = "kestrovan_archive_appended";

// How a writer's transaction may have changed the archive order.
enum class OrderChange {
  MaybeAppended,  // new frames only (MergeStagedFrames without TimesChanged): looked at
  Any,            // anything (a merge of another archive)
};

// Tells listeners of the transaction's commit (kArchiveNotifyChannel,
// `payload`), and first of its frames only appended when they were. Writers
// take their turn for this last step, so that each one's look at the
// archive's end sees every commit before its own; it is the transaction's
// last lock and waits for no row, so it adds no deadlock.
void TellCommit(PgConnection& db, const std::string& payload, OrderChange change);

}  // namespace kestrovan
