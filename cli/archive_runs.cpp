#include "cli/archive_runs.h"

#include <string>
#include <vector>

#include "archive/mission_archive.h"
#include "cli/archive_link.h"
#include "report/output_file.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

void PrintError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "kestrovan-decode: %s\n", message.c_str());
}

// A usage mistake that only the files show: exit 2 with its reason.
std::string CheckLogs(const BatchOptions& options, const std::vector<BytePath>& logs) {
  const ArchiveOptions& a = options.Archive;
  for (const BytePath& log : logs) {
    const bool isArchive = !log.IsStandardStream() && HasSqliteHeader(log);
    if (a.Range.Limited() && !isArchive) {
      return "--since and --until choose frames of an archive given as LOG; " +
             (log.IsStandardStream() ? std::string("standard input") : log.Bytes()) + " is not one";
    }
    if (isArchive && options.Follow) return "an archive given as LOG cannot be followed";
    if (isArchive && !a.ArchivePath.Empty() && IsSameFile(log, a.ArchivePath)) {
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

}  // namespace

int RunLogs(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err) {
  const ArchiveOptions& a = options.Archive;
  std::vector<BytePath> logs = {options.LogPath};
  logs.insert(logs.end(), a.MoreLogs.begin(), a.MoreLogs.end());
  if (const std::string why = CheckLogs(options, logs); !why.empty()) {
    PrintError(err, why);
    return kExitUsage;
  }
  MissionArchive archive;
  const bool archiving = !a.ArchivePath.Empty();
  if (archiving) {
    if (FileResult error = archive.Open(a.ArchivePath, MissionArchive::Access::Writable)) {
      PrintError(err, "cannot use archive " + error->Text());
      return kExitFailure;
    }
  }
  const bool stdoutTaken = options.CsvPath.IsStandardStream() ||
                           (options.WriteReport && options.ReportPath.IsStandardStream());
  int exitCode = kExitOk;
  for (const BytePath& log : logs) {
    BatchOptions one = options;
    one.LogPath = log;
    if (archiving) {
      if (FileResult error = RefuseToWriteOverArchive(one)) {
        PrintError(err, "cannot write " + error->Text());
        exitCode = kExitFailure;
        continue;
      }
    }
    ArchiveLink link(archiving ? &archive : nullptr, a, err);
    const int code = RunBatch(one, in, out, err, &link);
    link.Finish(code == kExitOk);
    // Told already: the archive cannot take more logs either.
    if (link.ImportError()) return kExitFailure;
    if (code != kExitOk) {
      exitCode = std::max(exitCode, code);
      continue;
    }
    if (const ArchiveImport* import = link.Import()) {
      const std::string name = log.IsStandardStream() ? "standard input" : log.Bytes();
      std::fprintf(stdoutTaken ? err : out, "%s: %llu frames, %llu new in %s\n", name.c_str(),
                   static_cast<unsigned long long>(import->Counts().FrameLines),
                   static_cast<unsigned long long>(import->Counts().NewFrames),
                   a.ArchivePath.CStr());
    }
  }
  return exitCode;
}

}  // namespace kestrovan
