#include "cli/passes_run.h"

#include <string>

#include "archive/pass_receptions.h"
#include "cli/output_target.h"
#include "report/csv.h"
#include "report/output_file.h"

namespace kestrovan {

namespace {

void PrintError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "kestrovan-decode: %s\n", message.c_str());
}

// The receptions of the log or archive, or why they cannot be had.
struct Gathered {
  Receptions What;
  FileResult Error;
};

Gathered FromArchive(const BatchOptions& options) {
  Gathered gathered;
  MissionArchive archive;
  if ((gathered.Error = archive.Open(options.LogPath, MissionArchive::Access::ReadOnly))) {
    return gathered;
  }
  try {
    gathered.What = ReadReceptions(archive, options.Archive.Range);
  } catch (const SqliteError& e) {
    gathered.Error = FileError{options.LogPath, e.what()};
  }
  return gathered;
}

Gathered FromLog(const BatchOptions& options, std::istream& in) {
  Gathered gathered;
  LogInput log;
  if (options.LogPath.IsStandardStream()) {
    log.Adopt(in, BytePath("standard input"));
  } else if ((gathered.Error = log.Open(options.LogPath))) {
    return gathered;
  }
  FrameReceipts receipts(options.Archive.Station);
  ReceptionCollector collector(receipts, options.Archive.Station);
  DecodeObserver* observers[] = {&receipts, &collector};
  const DecodeResult result = DecodeLog(log, observers);
  gathered.Error = result.Error;
  gathered.What = collector.Collected();
  return gathered;
}

}  // namespace

int RunPasses(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err) {
  const BytePath& log = options.LogPath;
  const bool isArchive = !log.IsStandardStream() && HasSqliteHeader(log);
  if (options.Archive.Range.Limited() && !isArchive) {
    PrintError(err, "--since and --until choose passes of an archive given as LOG; " +
                        (log.IsStandardStream() ? std::string("standard input") : log.Bytes()) +
                        " is not one");
    return kExitUsage;
  }
  if (!options.PassesPath.IsStandardStream()) {
    if (FileResult error = RefuseToWriteOverLog(options.PassesPath, log)) {
      PrintError(err, "cannot write " + error->Text());
      return kExitFailure;
    }
  }
  const Gathered gathered = isArchive ? FromArchive(options) : FromLog(options, in);
  if (gathered.Error) {
    PrintError(err,
               (isArchive ? "cannot read archive " : "cannot read log ") + gathered.Error->Text());
    return kExitFailure;
  }
  const PassTable table = MakePasses(gathered.What, options.PassGapSeconds);

  OutputTarget target;
  FileResult error = target.Open(options.PassesPath, fileno(out), false, nullptr);
  if (!error && !target.Write(PassTableCsv(table))) error = target.Error();
  if (!error) error = target.Commit();
  if (error) {
    target.Abandon();
    PrintError(err, "cannot write " + error->Text());
    return kExitFailure;
  }

  std::FILE* closing = options.PassesPath.IsStandardStream() ? err : out;
  const std::string name = log.IsStandardStream() ? "standard input" : log.Bytes();
  if (table.ByBusTime && !table.Passes.empty()) {
    std::fprintf(closing, "%s: no frame has a receive time; passes found by BusTime\n",
                 name.c_str());
  }
  if (table.FramesWithoutTime > 0) {
    std::fprintf(closing, "%s: %llu frames without a receive time are in no pass\n", name.c_str(),
                 static_cast<unsigned long long>(table.FramesWithoutTime));
  }
  std::fprintf(
      closing, "%zu passes written to %s\n", table.Passes.size(),
      options.PassesPath.IsStandardStream() ? "standard output" : options.PassesPath.CStr());
  return kExitOk;
}

}  // namespace kestrovan
