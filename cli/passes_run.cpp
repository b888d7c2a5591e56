#include "cli/passes_run.h"

#include <optional>
#include <string>
#include <vector>

#include "archive/pass_receptions.h"
#include "cli/error_line.h"
#include "cli/output_target.h"
#include "limits/frame_levels.h"
#include "location/archive_location.h"
#include "report/csv.h"
#include "report/output_file.h"
#include "report/pass_limit_levels.h"
#include "server/downloaded_archive.h"
#include "server/server_archive.h"

namespace kestrovan {

namespace {

// The receptions of the log or archive, or why they cannot be had; with
// limits, the level of each frame they name (Reception::Frame).
struct Gathered {
  Receptions What;
  std::vector<Level> Levels;
  FileResult Error;
};

// Judges the frames of a log as the decode loop hands them over, in its
// order, as --violations does.
class FrameJudge final : public DecodeObserver {
 public:
  explicit FrameJudge(const LimitSet& limits) : levels_(limits) {}
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord& frame) override { levels_.Add(frame); }
  void Finished() override {}
  std::vector<Level> Take() { return levels_.Take().Worst; }

 private:
  FrameLevelsBuilder levels_;
};

Gathered FromArchive(const BytePath& path, const BatchOptions& options,
                     const std::optional<LimitSet>& limits) {
  Gathered gathered;
  MissionArchive archive;
  if ((gathered.Error = archive.Open(path, MissionArchive::Access::ReadOnly))) return gathered;
  try {
    gathered.What = ReadReceptions(archive, options.Archive.Range);
    if (limits) {
      // The frames in the order --violations reads them, each level kept
      // under the frame's id.
      FrameLevelsBuilder judge(*limits);
      std::vector<std::uint32_t> ids;
      ReadFramesInArchiveOrder(archive, options.Archive.Range,
                               [&judge, &ids](std::uint32_t id, const FrameRecord& frame) {
                                 judge.Add(frame);
                                 ids.push_back(id);
                               });
      const std::vector<Level> levels = judge.Take().Worst;
      gathered.Levels.assign(gathered.What.FrameCount, Level::Within);
      for (std::size_t k = 0; k < ids.size(); ++k) {
        if (ids[k] < gathered.Levels.size()) gathered.Levels[ids[k]] = levels[k];
      }
    }
  } catch (const SqliteError& e) {
    gathered.Error = FileError{path, e.what()};
  }
  return gathered;
}

// A server archive's receptions, read from its download as a file's are, so
// that its passes are the file's to the byte. The whole archive comes, and
// the range is chosen as in a file: a reception within it may be of a frame
// first received before it.
Gathered FromServer(const BatchOptions& options, const std::optional<LimitSet>& limits) {
  Gathered gathered;
  ServerArchive server;
  if ((gathered.Error = server.Open(options.LogPath.Bytes(), ServerArchive::Access::ReadOnly))) {
    return gathered;
  }
  DownloadedArchive download;
  if ((gathered.Error = download.Download(server, TimeRange{}))) return gathered;
  gathered = FromArchive(download.Path(), options, limits);
  // Its own name, not the temporary file's.
  if (gathered.Error && gathered.Error->Path == download.Path())
    gathered.Error->Path = server.Path();
  return gathered;
}

Gathered FromLog(const BatchOptions& options, std::istream& in,
                 const std::optional<LimitSet>& limits) {
  Gathered gathered;
  LogInput log;
  if (options.LogPath.IsStandardStream()) {
    log.Adopt(in, BytePath("standard input"));
  } else if ((gathered.Error = log.Open(options.LogPath))) {
    return gathered;
  }
  FrameReceipts receipts(options.Archive.Station);
  ReceptionCollector collector(receipts, options.Archive.Station);
  std::optional<FrameJudge> judge;
  std::vector<DecodeObserver*> observers = {&receipts, &collector};
  if (limits) observers.push_back(&judge.emplace(*limits));
  const DecodeResult result = DecodeLog(log, observers);
  gathered.Error = result.Error;
  gathered.What = collector.Collected();
  // Frame f of the log is its frame line f + 1.
  if (judge) gathered.Levels = judge->Take();
  return gathered;
}

}  // namespace

int RunPasses(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err) {
  const BytePath& log = options.LogPath;
  const ArchiveLocation location = Locate(log);
  if (!location.Refused.empty()) {
    PrintError(err, location.Refused);
    return kExitUsage;
  }
  const bool onServer = location.OnServer();
  const bool isArchive = location.IsArchive();
  const std::string& name = location.Shown;
  if (options.Archive.Range.Limited() && !isArchive) {
    PrintError(err, "--since and --until choose passes of an archive given as LOG; " + name +
                        " is not one");
    return kExitUsage;
  }
  if (!options.PassesPath.IsStandardStream()) {
    if (FileResult error = RefuseToWriteOverLog(options.PassesPath, log)) {
      PrintError(err, "cannot write " + error->Text());
      return kExitFailure;
    }
  }
  std::optional<LimitSet> limits;
  if (options.Limits.Given()) {
    if (const auto refused = ReadLimitsOption(options.Limits.LimitsPath, err, limits)) {
      return *refused;
    }
  }
  const Gathered gathered = onServer    ? FromServer(options, limits)
                            : isArchive ? FromArchive(log, options, limits)
                                        : FromLog(options, in, limits);
  if (gathered.Error) {
    PrintError(err,
               (isArchive ? "cannot read archive " : "cannot read log ") + gathered.Error->Text());
    return kExitFailure;
  }
  std::vector<std::uint32_t> passOf;
  PassTable table = MakePasses(gathered.What, options.PassGapSeconds, &passOf);
  if (limits) {
    const std::vector<Level>& levels = gathered.Levels;
    FillWorstLimitLevels(table, gathered.What, passOf, [&levels](std::uint32_t frame) {
      return frame < levels.size() ? levels[frame] : Level::Within;
    });
  }

  // Of an archive, the chosen stations' passes, each numbered as among all.
  if (isArchive && !options.Archive.Stations.empty()) {
    KeepStationsPasses(table, options.Archive.Stations);
  }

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
  if (table.ByBusTime && !table.Passes.empty()) {
    std::fprintf(closing, "%s: no frame has a receive time; passes found by BusTime\n",
                 name.c_str());
  }
  if (table.FramesWithoutTime > 0) {
    std::fprintf(closing, "%s: %llu frames without a receive time are in no pass\n", name.c_str(),
                 static_cast<unsigned long long>(table.FramesWithoutTime));
  }
  std::fprintf(
      closing, "%zu %s written to %s\n", table.Passes.size(),
      table.Passes.size() == 1 ? "pass" : "passes",
      options.PassesPath.IsStandardStream() ? "standard output" : options.PassesPath.CStr());
  return kExitOk;
}

}  // namespace kestrovan
