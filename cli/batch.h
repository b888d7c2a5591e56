#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kestrovan {

struct BatchOptions {
  std::string LogPath;
  std::string ReportPath;  // "" = next to the log, "-" = standard output
  bool WriteReport = true;
  std::string CsvPath;  // "" = none, "-" = standard output
  char DecimalSeparator = '.';
  bool ShowProgress = false;  // a progress line on the error stream for large logs
};

enum class ParseOutcome { Run, Help, Version, UsageError };

struct ParsedArguments {
  ParseOutcome Outcome = ParseOutcome::UsageError;
  BatchOptions Options;
  std::string Error;  // why the arguments were refused
};

ParsedArguments ParseArguments(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

// Exit codes of the batch decoder.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Decodes the whole log in one streaming pass, writing the report and the
// CSV as it goes. Messages go to `err`; returns the exit code.
int RunBatch(const BatchOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kestrovan
