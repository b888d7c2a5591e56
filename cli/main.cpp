// kestrovan-decode: the batch decoder for logs of any size.
#include <unistd.h>

#include <cstdio>
#include <istream>

#include "cli/archive_runs.h"
#include "cli/batch.h"
#include "cli/passes_run.h"
#include "decoder/fd_input.h"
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
  // Standard input is read straight from the system: a line on a pipe is
  // decoded as soon as it arrives.
  FdInputBuffer standardInput;
  standardInput.Attach(STDIN_FILENO, false);
  std::istream in(&standardInput);
  if (!options.PassesPath.Empty()) return RunPasses(options, in, stdout, stderr);
  return RunLogs(options, in, stdout, stderr);
}
