#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decoder/channels.h"
#include "server/pg_connection.h"

namespace kestrovan {

// The frames of one transaction (a log's run, a followed frame, an upload)
// are first copied into a temporary table, staged_frames (line_number,
// frame_hex, then the columns of `frames` after frame_hex), dropped at the
// commit; from there they enter the archive in one statement.
std::string CreateStagedFramesSql();
inline constexpr const char* kCopyStagedFramesSql = "COPY staged_frames FROM STDIN";
inline constexpr const char* kCopyStagedFramesBinarySql =
    "COPY staged_frames FROM STDIN WITH (FORMAT binary)";
inline constexpr int kStagedFrameColumns = 5 + kChannelCount;

// A condition keeping the rows of `frames` (as `f`) of the staged frames.
// Joined on frame_hex alone, the planner hashes the whole frames table to
// find which staged frames the archive holds, which on an archive of
// millions of frames costs far more than the log; this array of the staged
// frames is looked up through the frame_hex index instead, one descent a
// frame, whatever the archive's size. (Its row count is unknown to the
// planner, so it serves where its rows are only hashed, not joined.)
inline constexpr const char* kStagedFramesOnlySql =
    "f.frame_hex = ANY(ARRAY(SELECT frame_hex FROM staged_frames))";

// Adds the staged frames the archive lacks, each once, with its
// earliest staged receive time, and gives frames held before an earlier
// time when one was staged. Returns how many frames were new. Listed: the
// new frames are also listed in the temporary table new_frames (frame_hex),
// dropped at the commit (a merge within a time range counts them per log).
// Afterwards the temporary table staged_frame_ids (id, frame_hex, and
// received_utc as first found) holds each staged frame's row of `frames`
// once, until the commit: the receptions join it rather than `frames`,
// which the planner would hash whole.
enum class NewFrames { Counted, Listed };
struct MergedFrames {
  std::int64_t Added = 0;     // frames new to the archive
  bool TimesChanged = false;  // frames held before given an earlier time
  // The first added frame in archive order: its receive time as the server
  // wrote it (nothing when it has none) and its id.
  std::optional<std::string> FirstAddedTime;
  std::int64_t FirstAddedId = 0;
};
MergedFrames MergeStagedFrames(PgConnection& db, NewFrames newFrames = NewFrames::Counted);

// After MergeStagedFrames: whether the frames it added all come after
// every other frame of the archive in archive order, as the archive stands
// in this statement's snapshot (true when it added none).
bool AddedFramesComeLast(PgConnection& db, const MergedFrames& merged);

}  // namespace kestrovan
