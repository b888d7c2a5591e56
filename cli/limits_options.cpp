/*
 * Parses, checks and loads the batch decoder's limits options. ParseLimitsOption claims --limits,
 * --violations and --fail-on as the argument loop meets them. CheckLimitsOptions runs once every
 * argument is read. ReadLimitsOption then loads the file and turns its problems into exit codes.
 */
#include "cli/limits_options.h"

#include <string_view>

#include "cli/option_value.h"
#include "cli/options.h"
#include "limits/limits_file.h"

namespace kestrovan {

bool ParseLimitsOption(const std::vector<std::string>& args, std::size_t& i, LimitsOptions& options,
                       std::string& error) {
  const std::string& arg = args[i];
  const std::string_view name = OptionName(arg);
  // Returning false lets the caller try its other options on this argument; every later return is
  // true, even when `error` is set.
  if (name != "--limits" && name != "--violations" && name != "--fail-on") return false;
  const std::string value = TakeOptionValue(args, i);
  // A missing value and an empty NAME= value are refused alike.
  if (value.empty()) {
    error = std::string(name) +
            (name == "--fail-on" ? " needs a level: yellow or red" : " needs a file name");
    return true;
  }
  if (name == "--limits") {
    options.LimitsPath = BytePath(value);
  } else if (name == "--violations") {
    options.ViolationsPath = BytePath(value);
  } else if (value == "yellow" || value == "red") {
    options.FailOn = value == "red" ? Level::Red : Level::Yellow;
  } else {
    // Any other level text, such as "green", leaves FailOn unset and sets the error.
    error = "--fail-on takes yellow or red, not " + value;
  }
  return true;
}

std::string CheckLimitsOptions(const LimitsOptions& options, bool severalLogs) {
  // Without --limits the other two options have nothing to act on, so either one alone is an
  // error.
  if (!options.Given()) {
    if (!options.ViolationsPath.Empty()) return "--violations lists what --limits FILE finds";
    if (options.FailOn) return "--fail-on needs the limits of --limits FILE";
    return "";
  }
  if (severalLogs) return "--limits checks one log at a time; give the logs one by one";
  return "";
}

std::optional<int> ReadLimitsOption(const BytePath& path, std::FILE* err,
                                    std::optional<LimitSet>& limits) {
  LimitsRead read = ReadLimitsFile(path);
  switch (read.Problem) {
    case LimitsProblem::Unreadable:
      std::fprintf(err, "kestrovan-decode: cannot read limits %s\n", read.Error.c_str());
      return kExitFailure;
    case LimitsProblem::Invalid:
      // An invalid file's message is printed without the program prefix, so it keeps its
      // PATH:LINE:COLUMN form.
      std::fprintf(err, "%s\n", read.Error.c_str());
      return kExitUsage;
    case LimitsProblem::None:
      break;
  }
  limits = std::move(read.Limits);
  // nullopt means the limits were read and the run goes on.
  return std::nullopt;
}

std::string LimitsUsageText() {
  return "  --limits FILE  check every value against the limits in FILE (TOML); a\n"
         "                 summary ends the error output\n"
         "  --violations FILE\n"
         "                 with --limits, write each episode beyond yellow or red as a\n"
         "                 CSV row ('-': standard output)\n"
         "  --fail-on LEVEL\n"
         "                 with --limits, exit with status 3 when an episode of LEVEL\n"
         "                 (yellow or red) or worse was found\n";
}

}  // namespace kestrovan
