#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive_order.h"
#include "archive/mission_archive.h"
#include "decoder/receive_time.h"

namespace kestrovan {

// What an archive holds, in a few numbers, for the window's status line.
struct ArchiveSummary {
  std::uint64_t Frames = 0;
  std::uint64_t Logs = 0;
  std::uint64_t Timed = 0;  // frames with a receive time
  std::optional<UtcSeconds> FirstReceived;
  std::optional<UtcSeconds> LastReceived;
  bool operator==(const ArchiveSummary&) const = default;
};

// Counts and the first and last receive time, from the archive's indexes:
// a count of a million frames reads its whole index (about 0.1 s). Throws
// SqliteError.
ArchiveSummary SummariseArchive(MissionArchive& archive);
// The same from a loaded archive order, which holds all but the number of
// logs: no more reading.
ArchiveSummary SummariseArchive(MissionArchive& archive, const ArchiveOrder& order);
ArchiveSummary SummariseArchive(const ArchiveOrder& order, std::uint64_t logs);

// "mission.sqlite: 523456 frames from 48 logs, first received
// 2026-12-01 10:14 UTC, last received 2027-03-02 18:40 UTC", naming the file
// without its folder; ", 12 without a receive time" when some have none,
// and ", none with a receive time" when none has one.
std::string ArchiveSummaryText(const BytePath& path, const ArchiveSummary& summary);

}  // namespace kestrovan
