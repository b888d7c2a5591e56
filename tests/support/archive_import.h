#pragma once

#include <sstream>
#include <string>

#include "archive/archive_import.h"
#include "archive/mission_archive.h"
#include "decoder/log_decoder.h"

namespace kestrovan::testing {

// Imports the log text `log` (named `logPath`, received by `station`) into
// the open `archive`, as the batch decoder's --archive does; says why it
// could not ("" when it went in).
inline std::string ImportLogInto(MissionArchive& archive, const std::string& log,
                                 const std::string& logPath, const std::string& station) {
  std::istringstream in(log);
  LogInput input;
  input.Adopt(in, BytePath(logPath));
  ImportSource source;
  source.LogPath = logPath;
  source.Station = station;
  ArchiveImport import(archive, source);
  DecodeObserver* observers[] = {&import};
  const DecodeResult result = DecodeLog(input, observers);
  import.RunEnded(result.Ok());
  return import.Error() ? import.Error()->Text() : std::string();
}

// The same into the archive at `archivePath`, opened for it.
inline std::string ImportLogText(const std::string& archivePath, const std::string& log,
                                 const std::string& logPath, const std::string& station) {
  MissionArchive archive;
  if (const FileResult error =
          archive.Open(BytePath(archivePath), MissionArchive::Access::Writable)) {
    return error->Text();
  }
  return ImportLogInto(archive, log, logPath, station);
}

}  // namespace kestrovan::testing
