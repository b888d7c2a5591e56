#pragma once

#include <string>
#include <vector>

#include "cli/archive_options.h"
#include "cli/limits_options.h"
#include "decoder/file_path.h"
#include "passes/pass_table.h"

namespace kestrovan {

struct BatchOptions {
  BytePath LogPath;     // "-" = standard input
  BytePath ReportPath;  // empty = next to the log, "-" = standard output
  bool WriteReport = true;
  BytePath CsvPath;     // empty = none, "-" = standard output
  bool CsvRaw = false;  // the CSV also gives each channel's raw integer
  char DecimalSeparator = '.';
  bool ShowProgress = false;  // a progress line on the error stream for large logs
  bool Follow = false;        // keep reading as the log grows, until SIGINT or SIGTERM
  ArchiveOptions Archive;     // --archive and what goes with it; the logs after the first
  LimitsOptions Limits;       // --limits, --violations, --fail-on
  BytePath PassesPath;        // --passes FILE ("-": standard output): the pass table alone
  UtcSeconds PassGapSeconds = kDefaultPassGapSeconds;  // --pass-gap MINUTES
};

enum class ParseOutcome { Run, Help, Version, UsageError };

struct ParsedArguments {
  ParseOutcome Outcome = ParseOutcome::UsageError;
  BatchOptions Options;
  std::string Error;  // why the arguments were refused
};

// Arguments as the operating system's bytes, without the program name.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

// The note for a log read from a pipe without --report or --no-report.
std::string NoReportNameText();

// Exit codes of the batch decoder.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// --fail-on: an episode of at least that level was found.
inline constexpr int kExitLimits = 3;

}  // namespace kestrovan
