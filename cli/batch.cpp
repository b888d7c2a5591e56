#include "cli/batch.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

#include "cli/archive_link.h"
#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "kestrovan/version.h"
#include "report/csv.h"
#include "report/output_file.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

constexpr std::uint64_t kProgressThreshold = 4 * 1024 * 1024;
constexpr std::uint64_t kProgressStep = 1024 * 1024;
// Outputs go to the system in writes of about this size.
constexpr std::size_t kWriteSize = 1024 * 1024;

const BytePath kStandardStream("-");

std::string DisplayName(const BytePath& path, const char* standardName) {
  return path.IsStandardStream() ? standardName : path.Bytes();
}

void PrintError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "kestrovan-decode: %s\n", message.c_str());
}

// One output file of the batch decoder (the report or the CSV), fed by the
// decode run and written in large pieces.
class BatchOutput : public DecodeObserver {
 public:
  explicit BatchOutput(BytePath path) : path_(std::move(path)) {}

  // While a log is followed, every frame goes out at once, so that a reader
  // at the other end of a pipe sees it as it arrives.
  void SetFlushEachFrame(bool on) { flushEachFrame_ = on; }

  const BytePath& Path() const { return path_; }
  std::string Name() const { return DisplayName(path_, "standard output"); }

  FileResult Open(std::FILE* standardOut) {
    if (path_.IsStandardStream()) {
      file_.Adopt(standardOut, BytePath(Name()));
      return std::nullopt;
    }
    return file_.Open(path_, OutputFile::Mode::Replace);
  }
  FileResult Close() {
    WritePending();
    return file_.Close();
  }

  void Started(const BytePath&) override { AppendHeader(pending_); }
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override {
    AppendFrame(pending_, number, frame);
    if (flushEachFrame_) {
      WritePending();
      file_.Flush();
    } else if (pending_.size() >= kWriteSize) {
      WritePending();
    }
  }
  void Finished() override {
    WritePending();
    if (flushEachFrame_) file_.Flush();
  }

 protected:
  virtual void AppendHeader(std::string& out) = 0;
  virtual void AppendFrame(std::string& out, std::uint64_t number, const FrameRecord& frame) = 0;

 private:
  void WritePending() {
    file_.Write(pending_);
    pending_.clear();
  }

  BytePath path_;
  OutputFile file_;
  std::string pending_;
  bool flushEachFrame_ = false;
};

class ReportOutput final : public BatchOutput {
 public:
  ReportOutput(BytePath path, char decimalSeparator)
      : BatchOutput(std::move(path)), decimalSeparator_(decimalSeparator) {}

 private:
  void AppendHeader(std::string& out) override { out += ReportHeader(); }
  void AppendFrame(std::string& out, std::uint64_t, const FrameRecord& frame) override {
    AppendFrameBlock(out, frame, DefaultChannels(), decimalSeparator_);
  }
  char decimalSeparator_;
};

class CsvOutput final : public BatchOutput {
 public:
  using BatchOutput::BatchOutput;

 private:
  void AppendHeader(std::string& out) override { out += CsvHeader(DefaultChannels()); }
  void AppendFrame(std::string& out, std::uint64_t number, const FrameRecord& frame) override {
    AppendCsvRow(out, number, frame);
  }
};

// "Decoding:  42%  123456 frames" on a terminal, for logs large enough to wait for.
class ProgressLine final : public DecodeObserver {
 public:
  ProgressLine(std::FILE* err, std::uint64_t totalBytes)
      : err_(err), enabled_(totalBytes > kProgressThreshold), total_(totalBytes) {}

  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {}
  void Progress(const LogCounts& counts) override {
    if (!enabled_ || counts.BytesRead < next_) return;
    next_ = counts.BytesRead + kProgressStep;
    std::fprintf(err_, "\rDecoding: %3d%%  %llu frames",
                 static_cast<int>(counts.BytesRead * 100 / total_),
                 static_cast<unsigned long long>(counts.FrameLines));
    std::fflush(err_);
  }
  void Finished() override {
    if (enabled_ && next_ > 0) std::fprintf(err_, "\r\033[K");
  }

 private:
  std::FILE* err_;
  bool enabled_;
  std::uint64_t total_;
  std::uint64_t next_ = 0;
};

// A frame taken from a last line that had stopped growing, whose line then
// went on: the outputs already hold it as it was.
class HalfLineNote final : public DecodeObserver {
 public:
  explicit HalfLineNote(std::FILE* err) : err_(err) {}
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override {}
  void Finished() override {}
  void FrameReplaced(std::uint64_t number, const FrameRecord&) override {
    std::fprintf(err_,
                 "kestrovan-decode: frame %llu was written from a line that grew afterwards; "
                 "decode the log again for its whole text\n",
                 static_cast<unsigned long long>(number));
  }

 private:
  std::FILE* err_;
};

constexpr std::chrono::milliseconds kFollowInterval{250};

// SIGINT and SIGTERM end following cleanly: they are held back while the
// decoder works and taken up between two looks at the log.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  }
  ~StopSignals() {
    // A signal that came and was not taken up ends the program as it would have.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits up to `wait`; true when a stop signal came.
  bool Wait(std::chrono::milliseconds wait) {
    const timespec timeout{static_cast<time_t>(wait.count() / 1000),
                           static_cast<long>(wait.count() % 1000) * 1000000};
    return sigtimedwait(&signals_, nullptr, &timeout) > 0;
  }

 private:
  sigset_t signals_;
  sigset_t previous_;
};

bool SameOutput(const BytePath& a, const BytePath& b) {
  if (a == b || IsSameFile(a, b)) return true;
  // Not there yet: compare the paths they would be created at.
  std::error_code ec1, ec2;
  const auto canonicalA = std::filesystem::weakly_canonical(a.Bytes(), ec1);
  const auto canonicalB = std::filesystem::weakly_canonical(b.Bytes(), ec2);
  return !ec1 && !ec2 && canonicalA == canonicalB;
}

}  // namespace

std::string UsageText() {
  return "Usage: kestrovan-decode [--report FILE|-] [--no-report] [--csv FILE|-] [--follow] LOG|-\n"
         "       kestrovan-decode --archive FILE [--station CALL] [--no-report] LOG...\n"
         "\n"
         "Decodes every Kestrovan-1 telemetry frame of a ground-station log.\n"
         "\n"
         "  --report FILE  write the TLM report to FILE ('-': standard output);\n"
         "                 by default it goes next to the log, named LOG.tlm\n"
         "  --no-report    write no TLM report\n"
         "  --csv FILE     also write every frame as a CSV row ('-': standard output)\n"
         "  --follow       keep reading as the log grows, writing each new frame at once;\n"
         "                 ends on Ctrl+C (SIGINT) or SIGTERM with the outputs complete\n" +
         ArchiveUsageText() +
         "  --help         show this text\n"
         "  --version      show the version\n"
         "  LOG            the log; '-' reads standard input (then --report or\n"
         "                 --no-report is needed)\n"
         "\n"
         "--report=FILE and --csv=FILE work too; -- ends the options.\n"
         "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage.\n";
}

std::string VersionText() {
  return VersionLine("kestrovan-decode");
}

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  BatchOptions& o = parsed.Options;
  bool reportGiven = false;
  bool optionsEnded = false;
  auto fail = [&parsed](const std::string& why) {
    parsed.Outcome = ParseOutcome::UsageError;
    parsed.Error = why;
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!o.LogPath.Empty()) {
        o.Archive.MoreLogs.emplace_back(arg);  // several go with --archive
        continue;
      }
      o.LogPath = BytePath(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.Outcome = ParseOutcome::Help;
      return parsed;
    }
    if (arg == "--version") {
      parsed.Outcome = ParseOutcome::Version;
      return parsed;
    }
    if (arg == "--no-report") {
      o.WriteReport = false;
      continue;
    }
    if (arg == "--follow") {
      o.Follow = true;
      continue;
    }
    if (std::string why; ParseArchiveOption(args, i, o.Archive, why)) {
      if (!why.empty()) return fail(why);
      continue;
    }
    // --report FILE, --report=FILE, and the same for --csv.
    const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
    if (name != "--report" && name != "--csv") return fail("unknown option " + arg);
    std::string file;
    if (name.size() < arg.size()) {
      file = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      file = args[++i];
    }
    if (file.empty()) return fail(std::string(name) + " needs a file name");
    if (name == "--report") {
      o.ReportPath = BytePath(file);
      reportGiven = true;
    } else {
      o.CsvPath = BytePath(file);
    }
  }
  if (o.LogPath.Empty()) return fail("no log given");
  if (reportGiven && !o.WriteReport) return fail("--report and --no-report exclude each other");
  if (const std::string why =
          CheckArchiveOptions(o.Archive, reportGiven, !o.CsvPath.Empty(), o.Follow);
      !why.empty()) {
    return fail(why);
  }
  if (o.WriteReport && o.ReportPath.IsStandardStream() && o.CsvPath.IsStandardStream()) {
    return fail("the report and the CSV cannot both go to standard output");
  }
  if (o.LogPath.IsStandardStream() && o.WriteReport && !reportGiven) {
    return fail(
        "a log read from standard input has no name to put the report next to: give --report "
        "FILE, --report - or --no-report");
  }
  parsed.Outcome = ParseOutcome::Run;
  return parsed;
}

int RunBatch(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err,
             ArchiveLink* archive) {
  std::unique_ptr<ReportOutput> report;
  std::unique_ptr<CsvOutput> csv;
  std::vector<BatchOutput*> outputs;
  if (options.WriteReport) {
    report = std::make_unique<ReportOutput>(
        options.ReportPath.Empty() ? ReportPathFor(options.LogPath) : options.ReportPath,
        options.DecimalSeparator);
    outputs.push_back(report.get());
  }
  if (!options.CsvPath.Empty()) {
    csv = std::make_unique<CsvOutput>(options.CsvPath);
    outputs.push_back(csv.get());
  }
  // Two outputs into one file would garble both.
  if (report && csv && !report->Path().IsStandardStream() &&
      SameOutput(report->Path(), csv->Path())) {
    PrintError(err, "the report and the CSV cannot both be written to " + csv->Path().Bytes());
    return kExitUsage;
  }

  LogInput log;
  if (options.LogPath.IsStandardStream()) {
    log.Adopt(in, BytePath("standard input"));
  } else if (FileResult error =
                 archive ? archive->OpenLog(log, options.LogPath) : log.Open(options.LogPath)) {
    PrintError(err, "cannot read log " + error->Text());
    return kExitFailure;
  }
  for (BatchOutput* output : outputs) {
    if (FileResult error = RefuseToWriteOverLog(output->Path(), options.LogPath)) {
      PrintError(err, "cannot write " + error->Text());
      return kExitFailure;
    }
  }
  for (BatchOutput* output : outputs) {
    if (FileResult error = output->Open(out)) {
      PrintError(err, "cannot write " + error->Text());
      return kExitFailure;
    }
  }

  std::error_code sizeError;
  const std::uint64_t logSize =
      options.LogPath.IsStandardStream()
          ? 0
          : std::filesystem::file_size(options.LogPath.Bytes(), sizeError);
  ProgressLine progress(err, options.ShowProgress && !sizeError ? logSize : 0);

  std::vector<DecodeObserver*> observers(outputs.begin(), outputs.end());
  observers.push_back(&progress);
  if (DecodeObserver* import = archive ? archive->Observer() : nullptr) observers.push_back(import);
  // A followed log from a file is read up to its last whole line: the rest
  // may still be being written.
  const bool followFile = options.Follow && !options.LogPath.IsStandardStream();
  std::optional<StopSignals> stopSignals;
  if (followFile) stopSignals.emplace();
  for (BatchOutput* output : outputs) output->SetFlushEachFrame(options.Follow);
  DecodeOptions decodeOptions;
  decodeOptions.HoldUnterminatedLine = followFile;
  const std::optional<FileIdentity> identity =
      followFile ? IdentityOf(options.LogPath) : std::nullopt;
  DecodeResult result = DecodeLog(log, observers, decodeOptions);
  if (archive) archive->RunEnded(result);

  if (followFile && !result.Error && identity) {
    HalfLineNote halfLineNote(err);
    observers.push_back(&halfLineNote);
    LogFollower follower(options.LogPath, *identity, result, kNoFrameLimit,
                         LogFollower::Clock::now());
    auto note = [&](const std::string& text) { PrintError(err, options.LogPath.Bytes() + text); };
    while (!stopSignals->Wait(kFollowInterval)) {
      const LogFollower::PollResult poll = follower.Poll(LogFollower::Clock::now(), observers);
      if (poll.Error) PrintError(err, "cannot read log " + poll.Error->Text());
      switch (poll.What) {
        case LogFollower::Event::Vanished:
          note(" is gone; waiting for it to come back");
          break;
        case LogFollower::Event::Returned:
          note(" is back");
          break;
        case LogFollower::Event::Replaced: {
          note(" was replaced or cut short; decoding it again from the start");
          for (BatchOutput* output : outputs) {
            output->Close();
            if (FileResult error = output->Open(out)) {
              PrintError(err, "cannot write " + error->Text());
              return kExitFailure;
            }
          }
          LogInput again;
          const std::optional<FileIdentity> now = IdentityOf(options.LogPath);
          if (FileResult error = again.Open(options.LogPath); error || !now) break;
          result = DecodeLog(again, observers, decodeOptions);
          follower =
              LogFollower(options.LogPath, *now, result, kNoFrameLimit, LogFollower::Clock::now());
          break;
        }
        case LogFollower::Event::Nothing:
        case LogFollower::Event::Appended:
          break;
      }
    }
    follower.Finish(observers);
    for (DecodeObserver* o : observers) o->Finished();
    result.Counts.FrameLines = follower.FrameLines();
  }
  int exitCode = kExitOk;
  if (result.Error) {
    PrintError(err, "cannot read log " + result.Error->Text());
    exitCode = kExitFailure;
  }
  for (BatchOutput* output : outputs) {
    if (FileResult error = output->Close()) {
      PrintError(err, "cannot write " + error->Text());
      exitCode = kExitFailure;
    }
  }
  const LogCounts& counts = result.Counts;
  if (counts.TruncatedLines > 0) {
    std::fprintf(err,
                 "kestrovan-decode: %llu frame lines were longer than %zu characters; the rest of "
                 "each was left out\n",
                 static_cast<unsigned long long>(counts.TruncatedLines), kMaxFrameTextLength);
  }
  if (exitCode != kExitOk) return exitCode;
  if (counts.FrameLines == 0) PrintError(err, NoFrameLinesText(log.Name()));

  bool stdoutTaken = false;
  for (BatchOutput* output : outputs)
    stdoutTaken = stdoutTaken || output->Path().IsStandardStream();
  const std::string status = report ? FramesSavedText(counts.FrameLines, report->Name())
                                    : std::to_string(counts.FrameLines) + " frames decoded";
  std::fprintf(stdoutTaken ? err : out, "%s\n", status.c_str());
  return kExitOk;
}

}  // namespace kestrovan
