#include "cli/batch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/archive_link.h"
#include "cli/error_line.h"
#include "cli/follow.h"
#include "cli/limits_check.h"
#include "cli/outputs.h"
#include "cli/stop_signals.h"
#include "decoder/log_follower.h"
#include "report/limit_texts.h"
#include "report/output_file.h"
#include "report/report_path.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

// The shell's status for a program whose reader went away (SIGPIPE).
constexpr int kExitReaderGone = 128 + SIGPIPE;

struct DeviceAndInode {
  dev_t device;
  ino_t inode;
};

// Devices are no "one file": /dev/null may take both outputs.
std::optional<DeviceAndInode> FileOf(const struct stat& info) {
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return std::nullopt;
  return DeviceAndInode{info.st_dev, info.st_ino};
}

bool SameOutput(const BytePath& a, const BytePath& b) {
  // Links are followed to where they end, dangling ones too: writing through
  // them creates that file.
  const BytePath endA = ResolveLinks(a), endB = ResolveLinks(b);
  struct stat infoA {
  }, infoB{};
  if (stat(endA.CStr(), &infoA) == 0 && stat(endB.CStr(), &infoB) == 0) {
    const auto fileA = FileOf(infoA), fileB = FileOf(infoB);
    return fileA && fileB && fileA->device == fileB->device && fileA->inode == fileB->inode;
  }
  // Not there yet: compare the paths they would be created at.
  std::error_code ec1, ec2;
  const auto canonicalA = std::filesystem::weakly_canonical(endA.Bytes(), ec1);
  const auto canonicalB = std::filesystem::weakly_canonical(endB.Bytes(), ec2);
  return !ec1 && !ec2 && canonicalA == canonicalB;
}

// An output that is the file standard input reads (`--report s.txt - < s.txt`).
bool IsStandardInput(const BytePath& output) {
  struct stat in {
  }, file{};
  if (fstat(STDIN_FILENO, &in) != 0 || !FileOf(in)) return false;
  return stat(ResolveLinks(output).CStr(), &file) == 0 && file.st_dev == in.st_dev &&
         file.st_ino == in.st_ino;
}

// One run of the batch decoder, in the order RunBatch takes its steps.
class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err,
           ArchiveLink* archive)
      : options_(options),
        in_(in),
        out_(out),
        err_(err),
        archive_(archive),
        stop_(archive != nullptr ? archive->Stop() : ownStop_.emplace()) {}

  // Reads the limits file of --limits: exit 1 when it cannot be read, 2 when
  // it is wrong ("FILE:LINE:COLUMN: reason").
  std::optional<int> ReadLimits();
  // Which outputs the run writes; refuses two outputs into one file and an
  // output that is the log on standard input, before anything is written.
  std::optional<int> PlanOutputs();
  // Opens the log and refuses outputs that would destroy it or a file that
  // is not a report.
  std::optional<int> OpenLog();
  std::optional<int> OpenOutputs();
  void DecodeLog();
  void FollowIfAsked();
  // Puts the outputs in place (or leaves the previous ones), says how the
  // run went; the exit code.
  int Close();

 private:
  bool Following() const { return options_.Follow && !log_.IsPipe(); }
  bool AnyOutputFailed() const;
  // The outputs, and the import into an archive when there is one.
  std::vector<DecodeObserver*> Listeners();
  int Fail(const std::string& why);
  int CloseAfterFailure(const std::optional<std::string>& why);
  // The limits' summary on the error stream; the exit code --fail-on asks for.
  int SumUpLimits();

  const BatchOptions& options_;
  std::istream& in_;
  std::FILE* out_;
  std::FILE* err_;
  ArchiveLink* archive_;  // reads an archive given as LOG, imports into --archive FILE
  // The logs' runs share one: a stop ends the run over all of them.
  std::optional<StopSignals> ownStop_;
  StopSignals& stop_;
  LogInput log_;
  std::unique_ptr<ReportOutput> report_;
  // Each frame's receive time and stations, for the CSV: the first listener.
  FrameReceipts receipts_;
  std::unique_ptr<CsvOutput> csv_;
  std::optional<LimitSet> limits_;
  std::unique_ptr<LimitsCheck> limitsCheck_;  // hears each frame before the outputs
  std::unique_ptr<ViolationsOutput> violations_;
  std::vector<BatchOutput*> outputs_;
  bool reportRefused_ = false;
  std::optional<FileIdentity> identity_;
  DecodeResult result_;
  LogCounts counts_;
  std::optional<FollowEnd> followEnd_;
};

std::optional<int> BatchRun::ReadLimits() {
  const LimitsOptions& asked = options_.Limits;
  if (!asked.Given()) return std::nullopt;
  if (const auto refused = ReadLimitsOption(asked.LimitsPath, err_, limits_)) return refused;
  limitsCheck_ = std::make_unique<LimitsCheck>(
      *limits_, receipts_, err_, options_.Follow, options_.DecimalSeparator,
      // A followed log hears Finished after its first pass, and its
      // run ends with a stop signal.
      [this] { return !Following() || stop_.Requested(); });
  return std::nullopt;
}

std::optional<int> BatchRun::PlanOutputs() {
  if (options_.WriteReport) {
    report_ = std::make_unique<ReportOutput>(
        options_.ReportPath.Empty() ? ReportPathFor(options_.LogPath) : options_.ReportPath,
        options_.DecimalSeparator);
    outputs_.push_back(report_.get());
  }
  if (!options_.CsvPath.Empty()) {
    csv_ = std::make_unique<CsvOutput>(
        options_.CsvPath, options_.CsvRaw ? CsvColumns::ValuesAndRaw : CsvColumns::Values,
        receipts_, limitsCheck_.get());
    outputs_.push_back(csv_.get());
  }
  if (limitsCheck_ && !options_.Limits.ViolationsPath.Empty()) {
    violations_ = std::make_unique<ViolationsOutput>(options_.Limits.ViolationsPath, *limitsCheck_);
    outputs_.push_back(violations_.get());
    for (const BatchOutput* other :
         {static_cast<BatchOutput*>(report_.get()), static_cast<BatchOutput*>(csv_.get())}) {
      if (other != nullptr && !violations_->Path().IsStandardStream() &&
          SameOutput(other->Path(), violations_->Path())) {
        PrintError(err_, "the violations and the " +
                             std::string(other == report_.get() ? "report" : "CSV") +
                             " cannot both be written to " + violations_->Path().Bytes());
        return kExitUsage;
      }
    }
  }
  // Two outputs into one file would garble both.
  if (report_ && csv_ && !report_->Path().IsStandardStream() &&
      SameOutput(report_->Path(), csv_->Path())) {
    PrintError(err_, "the report and the CSV cannot both be written to " + csv_->Path().Bytes());
    return kExitUsage;
  }
  for (BatchOutput* output : outputs_) {
    if (options_.LogPath.IsStandardStream() && !output->Path().IsStandardStream() &&
        IsStandardInput(output->Path())) {
      PrintError(err_, "cannot write " + output->Path().Bytes() +
                           ": it is the log itself, read from standard input");
      return kExitUsage;
    }
  }
  return std::nullopt;
}

std::optional<int> BatchRun::OpenLog() {
  receipts_ = FrameReceipts(options_.Archive.Station);
  if (options_.LogPath.IsStandardStream()) {
    log_.Adopt(in_, BytePath("standard input"));
  } else if (FileResult error =
                 archive_ ? archive_->OpenLog(log_, receipts_) : log_.Open(options_.LogPath)) {
    PrintError(err_, "cannot read log " + error->Text());
    return kExitFailure;
  }
  log_.EndReadsWhenReadable(stop_.Fd());
  // A pipe handed over as /dev/fd/N is read as standard input is; an
  // archive given as LOG, though read as a stream of its frames, is a named
  // file and has its report next to it.
  const bool archiveLog = archive_ != nullptr && archive_->LogIsArchive();
  if (log_.IsPipe() && !archiveLog && report_ && options_.ReportPath.Empty()) {
    PrintError(err_, NoReportNameText());
    return kExitUsage;
  }
  for (BatchOutput* output : outputs_) {
    if (FileResult error = RefuseToWriteOverLog(output->Path(), options_.LogPath)) {
      PrintError(err_, "cannot write " + error->Text());
      return kExitFailure;
    }
  }
  // A report name the user did not give must not replace a file kept for
  // something else; the other outputs are written all the same.
  if (report_ && options_.ReportPath.Empty()) {
    if (const auto refusal = RefuseToReplaceForeignFile(report_->Path())) {
      PrintError(err_, *refusal);
      reportRefused_ = true;
      std::erase(outputs_, report_.get());
      report_.reset();
      if (outputs_.empty()) return kExitFailure;
    }
  }
  return std::nullopt;
}

std::optional<int> BatchRun::OpenOutputs() {
  for (BatchOutput* output : outputs_) {
    // A followed log's outputs are written in place, to be read as they grow.
    if (FileResult error =
            output->Target().Open(output->Path(), fileno(out_), options_.Follow, &stop_)) {
      PrintError(err_, "cannot write " + error->Text());
      return kExitFailure;
    }
    output->SetFlushEachFrame(options_.Follow);
  }
  return std::nullopt;
}

void BatchRun::DecodeLog() {
  ProgressLine progress(err_, options_.ShowProgress ? log_.SizeAtOpen() : 0);
  std::vector<DecodeObserver*> observers = Listeners();
  observers.push_back(&progress);
  DecodeOptions options;
  // A followed log is read up to its last whole line: the rest may still be
  // being written.
  options.HoldUnterminatedLine = Following();
  options.StopRequested = [this] { return stop_.Requested() || AnyOutputFailed(); };
  // The file as it is when the run starts: one put in its place later is a new log.
  if (Following()) identity_ = IdentityOf(options_.LogPath);
  result_ = kestrovan::DecodeLog(log_, observers, options);
  if (archive_) archive_->RunEnded(result_);
  counts_ = result_.Counts;
}

void BatchRun::FollowIfAsked() {
  if (!Following() || result_.Error || result_.Stopped || !identity_ || AnyOutputFailed()) return;
  // The log as it stood is whole in the outputs: it is kept in the archive
  // before following adds to it.
  if (archive_) archive_->KeepFirstRun();
  const std::vector<DecodeObserver*> observers = Listeners();
  int watched = -1;
  for (BatchOutput* output : outputs_) {
    if (output->Path().IsStandardStream() && output->Target().IsPipe()) {
      watched = output->Target().Fd();
    }
  }
  FollowedLog followed{options_.LogPath, outputs_, observers, stop_, err_, watched};
  if (archive_) followed.AfterLook = [this] { archive_->CommitDue(); };
  followEnd_ = FollowLog(followed, *identity_, result_, counts_);
}

std::vector<DecodeObserver*> BatchRun::Listeners() {
  // The receipts first: the CSV and the limits read the frame's receipt as
  // they hear the frame; then the limits check, which the CSV and the
  // violations read. Only they do: a report alone needs no receive time,
  // and looking for one on every line costs a tenth of its run. An archive
  // read as a log queues a receipt for each frame line, taken as it comes.
  std::vector<DecodeObserver*> listeners;
  if (csv_ || limitsCheck_ || (archive_ != nullptr && archive_->LogIsArchive())) {
    listeners.push_back(&receipts_);
  }
  if (limitsCheck_) listeners.push_back(limitsCheck_.get());
  listeners.insert(listeners.end(), outputs_.begin(), outputs_.end());
  if (DecodeObserver* import = archive_ ? archive_->Observer() : nullptr) {
    listeners.push_back(import);
  }
  return listeners;
}

bool BatchRun::AnyOutputFailed() const {
  return std::any_of(outputs_.begin(), outputs_.end(),
                     [](const BatchOutput* o) { return o->Failed(); });
}

int BatchRun::Close() {
  const bool readerGone = followEnd_ == FollowEnd::ReaderGone ||
                          std::any_of(outputs_.begin(), outputs_.end(), [](BatchOutput* o) {
                            return o->Path().IsStandardStream() && o->Target().Error() &&
                                   o->Target().Error()->Reason == std::strerror(EPIPE);
                          });
  if (readerGone) {
    // As a program ended by SIGPIPE: quietly; a followed log's files are whole.
    for (BatchOutput* output : outputs_) {
      if (options_.Follow) {
        output->Target().Commit();
      } else {
        output->Target().Abandon();
      }
    }
    return kExitReaderGone;
  }
  // A stop signal that came is taken up here: it ended following, or the run.
  const bool stopped = stop_.Requested();
  std::optional<std::string> why;
  if (result_.Error) {
    why = "cannot read log " + result_.Error->Text();
  } else if (AnyOutputFailed() && !stopped) {
    // The output's own error says it.
  } else if (!options_.Follow && stopped) {
    why = "interrupted";
  } else if (result_.Stopped || followEnd_ == FollowEnd::Interrupted) {
    why = "interrupted while " + log_.Name().Bytes() +
          " was read; the outputs hold its frames up to there";
  } else if (!options_.Follow && !log_.IsPipe() && result_.Counts.BytesRead < log_.SizeAtOpen()) {
    why = log_.Name().Bytes() + " shrank while it was read; its end may be cut";
  }
  if (why || AnyOutputFailed()) return CloseAfterFailure(why);

  int exitCode = kExitOk;
  for (BatchOutput* output : outputs_) {
    if (FileResult error = output->Target().Commit()) {
      PrintError(err_, "cannot write " + error->Text() +
                           (output->Target().KeptPrevious()
                                ? "; " + output->Path().Bytes() + " was left as it was"
                                : ""));
      exitCode = kExitFailure;
    }
  }
  if (counts_.TruncatedLines > 0) {
    std::fprintf(err_,
                 "kestrovan-decode: %llu frame lines were longer than %zu characters; the rest of "
                 "each was left out\n",
                 static_cast<unsigned long long>(counts_.TruncatedLines), kMaxFrameTextLength);
  }
  if (reportRefused_) exitCode = kExitFailure;
  if (exitCode != kExitOk) return exitCode;
  if (counts_.FrameLines == 0) PrintError(err_, NoFrameLinesText(log_.Name()));

  const bool stdoutTaken = std::any_of(outputs_.begin(), outputs_.end(),
                                       [](BatchOutput* o) { return o->Path().IsStandardStream(); });
  // The frames the outputs hold: a stream counts every log it carried.
  const BatchOutput* counted = report_ ? static_cast<BatchOutput*>(report_.get()) : csv_.get();
  const std::uint64_t frames = counted ? counted->Frames() : counts_.FrameLines;
  const std::string status = report_ ? FramesSavedText(frames, report_->Name())
                                     : std::to_string(frames) + " frames decoded";
  std::FILE* closing = stdoutTaken ? err_ : out_;
  errno = 0;
  if (std::fprintf(closing, "%s\n", status.c_str()) < 0 || std::fflush(closing) != 0) {
    if (closing == out_)
      PrintError(err_, "cannot write standard output: " +
                           std::string(std::strerror(errno != 0 ? errno : EIO)));
    return kExitFailure;
  }
  return SumUpLimits();
}

int BatchRun::SumUpLimits() {
  if (!limitsCheck_) return kExitOk;
  const EpisodeCounts& counts = limitsCheck_->Tracker().Counts();
  std::fprintf(err_, "%s\n", LimitsSummaryText(counts).c_str());
  const std::optional<Level> failOn = options_.Limits.FailOn;
  const bool found = failOn && (counts.Red > 0 || (*failOn == Level::Yellow && counts.Yellow > 0));
  return found ? kExitLimits : kExitOk;
}

int BatchRun::CloseAfterFailure(const std::optional<std::string>& why) {
  if (why) PrintError(err_, *why);
  // A run that did not succeed leaves the previous outputs as they were;
  // a followed log's outputs, written in place, hold whole frames.
  for (BatchOutput* output : outputs_) {
    const FileResult error = output->Target().Error();
    if (options_.Follow) {
      output->Target().Commit();
    } else {
      output->Target().Abandon();
    }
    const bool kept = output->Target().KeptPrevious();
    const std::string left = output->Path().Bytes() + " was left as it was";
    if (error) {
      PrintError(err_, "cannot write " + error->Text() +
                           (kept          ? "; " + left
                            : Following() ? "; following ended"
                                          : ""));
    } else if (kept) {
      PrintError(err_, left);
    }
  }
  return kExitFailure;
}

}  // namespace

int RunBatch(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err,
             ArchiveLink* archive) {
  BatchRun run(options, in, out, err, archive);
  if (const auto refused = run.ReadLimits()) return *refused;
  if (const auto refused = run.PlanOutputs()) return *refused;
  if (const auto failed = run.OpenLog()) return *failed;
  if (const auto failed = run.OpenOutputs()) return *failed;
  run.DecodeLog();
  run.FollowIfAsked();
  return run.Close();
}

}  // namespace kestrovan
