#include "cli/batch.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "report/csv.h"
#include "decoder/decoder.h"
#include "kestrovan/version.h"
#include "report/output_file.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

constexpr std::uint64_t kProgressThreshold = 4 * 1024 * 1024;
constexpr std::uint64_t kProgressStep = 1024 * 1024;

bool IsStandardStream(const std::string& path) {
  return path == "-";
}

// An output of the batch decoder: a file of its own or standard output.
struct Output {
  explicit Output(std::string path) : Path(std::move(path)) {}

  std::string Path;  // as the user named it; "-" for standard output
  OutputFile File;
  bool Active = false;

  std::string Open(std::FILE* standardOut) {
    Active = true;
    if (IsStandardStream(Path)) {
      File.Adopt(standardOut);
      return "";
    }
    return File.Open(Path, OutputFile::Mode::Replace);
  }
  std::string DisplayName() const { return IsStandardStream(Path) ? "standard output" : Path; }
};

void PrintError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "kestrovan-decode: %s\n", message.c_str());
}

class ProgressLine {
 public:
  ProgressLine(std::FILE* err, bool enabled, std::uint64_t totalBytes)
      : err_(err), enabled_(enabled && totalBytes > kProgressThreshold), total_(totalBytes) {}

  void Update(std::uint64_t bytesRead, std::uint64_t frames) {
    if (!enabled_ || bytesRead < next_) return;
    next_ = bytesRead + kProgressStep;
    std::fprintf(err_, "\rDecoding: %3d%%  %llu frames", static_cast<int>(bytesRead * 100 / total_),
                 static_cast<unsigned long long>(frames));
    std::fflush(err_);
  }
  void Done() {
    if (enabled_) std::fprintf(err_, "\r\033[K");
  }

 private:
  std::FILE* err_;
  bool enabled_;
  std::uint64_t total_;
  std::uint64_t next_ = 0;
};

}  // namespace

std::string UsageText() {
  return "Usage: kestrovan-decode [--report FILE|-] [--no-report] [--csv FILE|-] LOG\n"
         "\n"
         "Decodes every Kestrovan-1 telemetry frame of a ground-station log.\n"
         "\n"
         "  --report FILE  write the TLM report to FILE ('-': standard output);\n"
         "                 by default it goes next to the log, named LOG.tlm\n"
         "  --no-report    write no TLM report\n"
         "  --csv FILE     also write every frame as a CSV row ('-': standard output)\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage.\n";
}

std::string VersionText() {
  return std::string("kestrovan-decode ") + kVersion + " " + kVersionStage + "\n";
}

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  BatchOptions& o = parsed.Options;
  bool reportGiven = false;
  auto fail = [&parsed](const std::string& why) {
    parsed.Outcome = ParseOutcome::UsageError;
    parsed.Error = why;
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.Outcome = ParseOutcome::Help;
      return parsed;
    }
    if (arg == "--version") {
      parsed.Outcome = ParseOutcome::Version;
      return parsed;
    }
    if (arg == "--report" || arg == "--csv") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return fail(arg + " needs a file name");
      (arg == "--report" ? o.ReportPath : o.CsvPath) = args[++i];
      if (arg == "--report") reportGiven = true;
    } else if (arg == "--no-report") {
      o.WriteReport = false;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return fail("unknown option " + arg);
    } else {
      if (arg == "--") {
        if (i + 2 != args.size()) return fail("expected one log after --");
        ++i;
      }
      if (!o.LogPath.empty()) return fail("only one log can be decoded at a time");
      o.LogPath = args[i];
    }
  }
  if (o.LogPath.empty()) return fail("no log given");
  if (reportGiven && !o.WriteReport) return fail("--report and --no-report exclude each other");
  if (o.WriteReport && IsStandardStream(o.ReportPath) && IsStandardStream(o.CsvPath)) {
    return fail("the report and the CSV cannot both go to standard output");
  }
  parsed.Outcome = ParseOutcome::Run;
  return parsed;
}

int RunBatch(const BatchOptions& options, std::FILE* out, std::FILE* err) {
  std::ifstream log;
  if (std::string error = OpenLog(options.LogPath, log); !error.empty()) {
    PrintError(err, "cannot read log " + error);
    return kExitFailure;
  }

  Output report(options.ReportPath.empty() ? ReportPathFor(options.LogPath) : options.ReportPath);
  Output csv(options.CsvPath);
  std::vector<Output*> outputs;
  if (options.WriteReport) outputs.push_back(&report);
  if (!options.CsvPath.empty()) outputs.push_back(&csv);

  // Nothing may be opened for writing over the log: it would be emptied.
  for (Output* output : outputs) {
    if (!IsStandardStream(output->Path) &&
        (output->Path == options.LogPath || IsSameFile(output->Path, options.LogPath))) {
      PrintError(err, "refusing to write " + output->Path + " over the log itself");
      return kExitFailure;
    }
  }
  for (Output* output : outputs) {
    if (std::string error = output->Open(out); !error.empty()) {
      PrintError(err, "cannot write " + output->DisplayName() + ": " + error);
      return kExitFailure;
    }
  }

  report.File.Write(ReportHeader());
  if (csv.Active) csv.File.Write(CsvHeader(DefaultChannels()));

  std::error_code sizeError;
  const std::uint64_t logSize = std::filesystem::file_size(options.LogPath, sizeError);
  ProgressLine progress(err, options.ShowProgress, sizeError ? 0 : logSize);

  const ChannelTable& channels = DefaultChannels();
  FrameLineReader reader(log);
  FrameLine line;
  std::uint64_t frames = 0;
  std::uint64_t truncated = 0;
  while (reader.Next(line)) {
    ++frames;
    if (line.truncated) ++truncated;
    const FrameRecord frame = DecodeFrame(line.text);
    if (report.Active) report.File.Write(FrameBlock(frame, channels, options.DecimalSeparator));
    if (csv.Active) csv.File.Write(CsvRow(frames, frame));
    progress.Update(reader.BytesRead(), frames);
  }
  progress.Done();

  int exitCode = kExitOk;
  if (reader.ReadFailed()) {
    PrintError(err, "cannot read log " + options.LogPath + ": read error");
    exitCode = kExitFailure;
  }
  for (Output* output : outputs) {
    if (std::string error = output->File.Close(); !error.empty()) {
      PrintError(err, "cannot write " + output->DisplayName() + ": " + error);
      exitCode = kExitFailure;
    }
  }
  if (truncated > 0) {
    std::fprintf(err,
                 "kestrovan-decode: %llu frame lines were longer than %zu characters; the rest of "
                 "each was left out\n",
                 static_cast<unsigned long long>(truncated), kMaxFrameTextLength);
  }
  if (exitCode != kExitOk) return exitCode;

  const bool stdoutTaken = (report.Active && IsStandardStream(report.Path)) ||
                           (csv.Active && IsStandardStream(csv.Path));
  const std::string status =
      std::to_string(frames) +
      (report.Active ? " frames saved to " + report.DisplayName() : std::string(" frames decoded"));
  std::fprintf(stdoutTaken ? err : out, "%s\n", status.c_str());
  return kExitOk;
}

}  // namespace kestrovan
