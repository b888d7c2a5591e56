// kestrovan-decode: the batch decoder for logs of any size.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "cli/batch.h"

namespace {

// The report's decimal separator follows the user's locale; numbers are
// otherwise formatted without the C library's locale, which stays "C".
char LocaleDecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_ALL, "") != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && std::strlen(point) == 1) separator = point[0];
  }
  std::setlocale(LC_ALL, "C");
  return separator;
}

}  // namespace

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
  options.DecimalSeparator = LocaleDecimalSeparator();
  options.ShowProgress = isatty(STDERR_FILENO) != 0;
  return RunBatch(options, stdout, stderr);
}
