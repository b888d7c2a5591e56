// kestrovan-decode: the batch decoder for logs of any size.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/archive_runs.h"
#include "cli/batch.h"
#include "report/number_format.h"

int main(int argc, char** argv) {
  using namespace kestrovan;
  const ParsedArguments parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (parsed.Outcome) {
    case ParseOutcome::Help:
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    case ParseOutcome::Version:
      std::fputs(VersionText().c_str(), stdout);
      return kExitOk;
    case ParseOutcome::UsageError:
      std::fprintf(stderr, "kestrovan-decode: %s\n\n%s", parsed.Error.c_str(), UsageText().c_str());
      return kExitUsage;
    case ParseOutcome::Run:
      break;
  }
  BatchOptions options = parsed.Options;
  // The report's numbers follow the user's locale, as the window's do.
  options.DecimalSeparator = UserDecimalSeparator();
  options.ShowProgress = isatty(STDERR_FILENO) != 0;
  // Standard input is read in large blocks, not through C stdio.
  std::ios::sync_with_stdio(false);
  return RunLogs(options, std::cin, stdout, stderr);
}
