#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "archive/mission_archive.h"
#include "decoder/file_path.h"

namespace kestrovan {

// The batch decoder's archive options.
struct ArchiveOptions {
  BytePath ArchivePath;                // --archive FILE; empty: no archive
  std::optional<std::string> Station;  // --station CALL: the first given
  // Every --station given (or --stations A,B): of an archive given as LOG,
  // the frames these stations received; a log has one station.
  std::vector<std::string> Stations;
  TimeRange Range;                 // --since, --until
  std::vector<BytePath> MoreLogs;  // the logs after the first
};

// Reads an archive option at args[i] (--archive FILE, --station CALL,
// --since TIME, --until TIME, or the NAME=VALUE forms): false when args[i]
// is none of them. `i` moves past a separate value; `error` tells why a
// value was refused.
bool ParseArchiveOption(const std::vector<std::string>& args, std::size_t& i,
                        ArchiveOptions& options, std::string& error);

// What is wrong with the archive options once all arguments are read, or "".
// `reportFile`, `csvFile`: --report FILE and --csv FILE were given.
std::string CheckArchiveOptions(const ArchiveOptions& options, bool reportFile, bool csvFile,
                                bool follow);

// The lines of the usage text about the archive.
std::string ArchiveUsageText();

}  // namespace kestrovan
