#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "cli/archive_options.h"
#include "decoder/file_path.h"

namespace kestrovan {

struct BatchOptions {
  BytePath LogPath;     // "-" = standard input
  BytePath ReportPath;  // empty = next to the log, "-" = standard output
  bool WriteReport = true;
  BytePath CsvPath;  // empty = none, "-" = standard output
  char DecimalSeparator = '.';
  bool ShowProgress = false;  // a progress line on the error stream for large logs
  bool Follow = false;        // keep reading as the log grows, until SIGINT or SIGTERM
  ArchiveOptions Archive;     // --archive and what goes with it; the logs after the first
};

class ArchiveLink;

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

// Exit codes of the batch decoder.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Decodes the whole log in one streaming pass, writing the report and the
// CSV as it goes. `in` is read when the log is "-". Messages go to `err`;
// returns the exit code. `archive`, when given, opens the log (an archive
// given as LOG) and hears the decode (the import into --archive FILE).
int RunBatch(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err,
             ArchiveLink* archive = nullptr);

}  // namespace kestrovan
