#include "cli/archive_runs.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "archive/mission_archive.h"
#include "cli/archive_link.h"
#include "cli/error_line.h"
#include "cli/limits_options.h"
#include "cli/stop_signals.h"
#include "location/archive_location.h"
#include "report/output_file.h"
#include "report/tlm_report.h"
#include "server/server_archive.h"

namespace kestrovan {

namespace {

// A usage mistake that only the files show: exit 2 with its reason.
std::string CheckLogs(const BatchOptions& options, const std::vector<ArchiveLocation>& logs,
                      const ArchiveLocation& archive) {
  const ArchiveOptions& a = options.Archive;
  const bool toServer = archive.OnServer();
  if (!archive.Refused.empty()) return archive.Refused;
  for (const ArchiveLocation& at : logs) {
    if (!at.Refused.empty()) return at.Refused;
    const BytePath& log = at.Name;
    const bool onServer = at.OnServer();
    const bool isArchive = at.IsArchive();
    if (a.Range.Limited() && !isArchive) {
      return "--since and --until choose frames of an archive given as LOG; " + at.Shown +
             " is not one";
    }
    if (isArchive && options.Follow) return "an archive given as LOG cannot be followed";
    if (!isArchive && a.Stations.size() > 1) {
      return "one station received a log: --station names it once (several stations choose "
             "the frames of an archive given as LOG)";
    }
    if (!isArchive && a.Station && a.ArchivePath.Empty() && options.CsvPath.Empty()) {
      return "--station names the station of a log for --archive, --csv or --passes";
    }
    if (isArchive && a.Station && !a.ArchivePath.Empty()) {
      return "--station chooses the frames of an archive given as LOG for its report, CSV and "
             "limits; a merge into --archive takes every station's";
    }
    if (onServer && toServer) {
      return "an archive on a server can be brought into an archive file (--archive FILE), not "
             "into another server";
    }
    if (onServer && options.WriteReport && options.ReportPath.Empty()) {
      return "an archive on a server has no folder to put the report next to: give --report "
             "FILE, --report - or --no-report";
    }
    if (isArchive && !a.ArchivePath.Empty() && !onServer && !toServer &&
        IsSameFile(log, a.ArchivePath)) {
      return "the archive " + a.ArchivePath.Bytes() + " cannot be merged into itself";
    }
  }
  return "";
}

// No output may be written over the archive: it would be lost.
FileResult RefuseToWriteOverArchive(const BatchOptions& options) {
  const BytePath& archive = options.Archive.ArchivePath;
  std::vector<BytePath> outputs;
  if (!options.CsvPath.Empty()) outputs.push_back(options.CsvPath);
  if (!options.Limits.ViolationsPath.Empty()) outputs.push_back(options.Limits.ViolationsPath);
  if (options.WriteReport) {
    outputs.push_back(options.ReportPath.Empty() ? ReportPathFor(options.LogPath)
                                                 : options.ReportPath);
  }
  for (const BytePath& output : outputs) {
    if (!output.IsStandardStream() && IsSameFile(output, archive)) {
      return FileError{output, "it is the archive given to --archive"};
    }
  }
  return std::nullopt;
}

// After the run the archive's file alone should be the whole archive, to
// be copied as one file; when the WAL cannot be emptied into it, say what a
// copy needs.
void TellIfNotOneFile(MissionArchive& archive, std::FILE* err) {
  const std::optional<std::string> why = archive.Checkpoint();
  if (!why) return;
  const std::string& file = archive.Path().Bytes();
  PrintError(err, "the newest frames of " + file + " are still only in " + file + "-wal (" + *why +
                      "): copy both files together, or copy with sqlite3 " + file +
                      " \".backup COPY.sqlite\"; the next import puts them into " + file);
}

}  // namespace

int RunLogs(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err) {
  const ArchiveOptions& a = options.Archive;
  // Each name asked once what it is.
  std::vector<ArchiveLocation> logs = {Locate(options.LogPath)};
  for (const BytePath& more : a.MoreLogs) logs.push_back(Locate(more));
  const ArchiveLocation archiveLocation = LocateArchive(a.ArchivePath);
  if (const std::string why = CheckLogs(options, logs, archiveLocation); !why.empty()) {
    PrintError(err, why);
    return kExitUsage;
  }
  // A limits file that cannot be used refuses the run before the archive is
  // opened, or made.
  if (options.Limits.Given()) {
    std::optional<LimitSet> limits;
    if (const auto refused = ReadLimitsOption(options.Limits.LimitsPath, err, limits)) {
      return *refused;
    }
  }
  const bool stdoutTaken = options.CsvPath.IsStandardStream() ||
                           (options.WriteReport && options.ReportPath.IsStandardStream());
  // Each log's line: what it brought, or why it brought nothing.
  auto tell = [&](const ArchiveLocation& log, const std::string& what) {
    std::fprintf(stdoutTaken ? err : out, "%s: %s\n", log.Shown.c_str(), what.c_str());
  };
  // One for every log: a stop signal ends the run over all of them.
  StopSignals stop;
  MissionArchive archive;
  ServerArchive server;
  ArchiveDestination destination;
  const bool archiving = !a.ArchivePath.Empty();
  if (archiving && archiveLocation.OnServer()) {
    if (FileResult error = server.Open(a.ArchivePath.Bytes(), ServerArchive::Access::Writable)) {
      PrintError(err, (server.Unreachable() ? "cannot reach archive " : "cannot use archive ") +
                          error->Text());
      return kExitFailure;
    }
    destination.Server = &server;
  } else if (archiving) {
    archive.WaitForWriters({[&stop] { return stop.Requested(); },
                            [&] {
                              // A reader holds a new archive's rollback journal
                              // as a writer does: the text names neither.
                              PrintError(err, "waiting for another program using " +
                                                  a.ArchivePath.Bytes() +
                                                  " to let go (Ctrl+C ends the wait)");
                            }});
    // A followed log's frames are watched as they come: the window must
    // not wait for the first import, however long it follows.
    if (options.Follow) archive.WalFromTheStart();
    if (FileResult error = archive.Open(a.ArchivePath, MissionArchive::Access::Writable)) {
      if (!stop.Requested()) {
        PrintError(err, "cannot use archive " + error->Text());
        return kExitFailure;
      }
      // Stopped while waiting for the archive: no log was begun.
      PrintError(err, "interrupted");
      for (const ArchiveLocation& log : logs) {
        tell(log, "not imported (interrupted before it was read)");
      }
      return kExitFailure;
    }
    destination.File = &archive;
  }
  // The archive as the closing lines name it: a server without a password.
  const std::string archiveName =
      destination.Server ? server.Path().Bytes() : a.ArchivePath.Bytes();
  int exitCode = kExitOk;
  std::optional<std::string> noMoreLogs;  // why the logs after a stop are not started
  for (const ArchiveLocation& log : logs) {
    if (noMoreLogs) {
      tell(log, "not imported (" + *noMoreLogs + ")");
      continue;
    }
    BatchOptions one = options;
    one.LogPath = log.Name;
    if (destination.File != nullptr) {
      if (FileResult error = RefuseToWriteOverArchive(one)) {
        PrintError(err, "cannot write " + error->Text());
        exitCode = kExitFailure;
        continue;
      }
    }
    ArchiveLink link(log, destination, a, err, stop);
    const int code = RunBatch(one, in, out, err, &link);
    link.Finish(code == kExitOk);
    if (archiving) {
      const std::optional<ImportCounts> total = link.Counts();
      if (code == kExitOk && total && !link.ImportError()) {
        const ImportCounts& counts = *total;
        const std::string untimed =
            counts.WithoutTime > 0
                ? " (" + std::to_string(counts.WithoutTime) + " without a receive time)"
                : "";
        tell(log, std::to_string(counts.FrameLines) + " frames, " +
                      std::to_string(counts.NewFrames) + " new in " + archiveName + untimed);
      } else {
        tell(log, "not imported (" + link.NotImportedReason() + ")");
      }
    }
    exitCode = std::max(exitCode, code);
    // A stop is how following ends; elsewhere it ends the run over the logs.
    if (stop.Requested() && !options.Follow) {
      noMoreLogs = "interrupted before it was read";
    } else if (link.ImportError()) {
      // Told already: the archive cannot take more logs either.
      noMoreLogs = "not read: the archive failed";
    }
    if (noMoreLogs) exitCode = std::max(exitCode, kExitFailure);
  }
  if (destination.File != nullptr && !stop.Requested()) TellIfNotOneFile(archive, err);
  return exitCode;
}

}  // namespace kestrovan
