#pragma once

#include <string>

#include "server/pg_connection.h"
#include "server/staged_frames.h"

namespace kestrovan {

// The NOTIFY channel a writer signals just before a commit whose frames all
// came after every other frame of the archive, with no frame given an
// earlier time: a reader that knows the archive up to its last frame need
// only read the frames after it. It comes before the same transaction's
// kArchiveNotifyChannel notice, so a reader pairs each commit's notice
// with the one just before it.
inline constexpr const char* kArchiveAppendedChannel = "kestrovan_archive_appended";

// Tells listeners of the transaction's commit (kArchiveNotifyChannel,
// `payload`), and first of its frames only appended when they were.
// `merged`: the transaction's frames (MergeStagedFrames), looked at when
// they gave no frame an earlier time; nullptr for a change of any kind (a
// merge of another archive). Writers take their turn for this last step,
// so that each one's look at the archive's end sees every commit before
// its own; it is the transaction's last lock and waits for no row, so it
// adds no deadlock.
void TellCommit(PgConnection& db, const std::string& payload, const MergedFrames* merged);

}  // namespace kestrovan
