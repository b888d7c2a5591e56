/*
 * Turns the decoder's command-line arguments into BatchOptions, or into a help, version or
 * usage-error outcome, and holds the usage and version texts. ParseArguments makes one pass over
 * the arguments and hands archive and limits options to their own parsers. It then checks how the
 * chosen options combine, and the first problem found ends parsing with its message. A --passes
 * run is checked on its own and returns early, since it allows only a few of the other options.
 */
#include "cli/options.h"

#include <cstdlib>
#include <string_view>

#include "cli/option_value.h"
#include "kestrovan/version.h"

namespace kestrovan {

std::string NoReportNameText() {
  return "a log read from standard input has no name to put the report next to: give --report "
         "FILE, --report - or --no-report";
}

std::string UsageText() {
  return "Usage: kestrovan-decode [--report FILE|-] [--no-report] [--csv FILE|-] [--raw] "
         "[--follow] LOG|-\n"
         "       kestrovan-decode --passes FILE|- [--pass-gap MINUTES] [--since TIME] [--until "
         "TIME]\n"
         "                        [--limits FILE] LOG|-\n"
         "       kestrovan-decode --archive FILE [--station CALL] [--no-report] LOG...\n"
         "\n"
         "Decodes every Kestrovan-1 telemetry frame of a ground-station log.\n"
         "\n"
         "  --report FILE  write the TLM report to FILE ('-': standard output);\n"
         "                 by default it goes next to the log, named LOG.tlm\n"
         "  --no-report    write no TLM report\n"
         "  --csv FILE     also write every frame as a CSV row ('-': standard output)\n"
         "  --raw          add to each CSV row the raw integer of every channel\n"
         "  --follow       keep reading as the log grows, writing each new frame at once;\n"
         "                 ends on Ctrl+C (SIGINT) or SIGTERM with the outputs complete\n"
         "  --passes FILE  write the passes of LOG (a log or an archive) as CSV to FILE\n"
         "                 ('-': standard output) instead of the report and the CSV;\n"
         "                 with --limits, each pass's worst limit level\n"
         "  --pass-gap MINUTES  a longer gap between two frames of a station starts a\n"
         "                 new pass (default 10)\n" +
         ArchiveUsageText() + LimitsUsageText() +
         "  --help         show this text\n"
         "  --version      show the version\n"
         "  LOG            the log; '-' reads standard input (then --report or\n"
         "                 --no-report is needed)\n"
         "\n"
         "--report=FILE and --csv=FILE work too; -- ends the options.\n"
         "Exit status: 0 on success, 1 when a file cannot be read or written, 2 on bad usage\n"
         "(a bad limits file among it), 3 when --fail-on found its level.\n";
}

std::string VersionText() {
  return VersionLine("kestrovan-decode");
}

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  BatchOptions& o = parsed.Options;
  bool reportGiven = false;
  bool passGapGiven = false;
  bool optionsEnded = false;
  // Sets the outcome and the error, then returns a copy of `parsed`, so each caller can write
  // return fail(...).
  auto fail = [&parsed](const std::string& why) {
    parsed.Outcome = ParseOutcome::UsageError;
    parsed.Error = why;
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is the standard-input log, not an option; after --, every argument is a log, even
    // one starting with '-'.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      // The first non-option argument is the log; each further one goes to MoreLogs, and the
      // checks after the loop decide whether several are allowed.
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
    // Help and version end parsing at once, so options after them are never checked.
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
    // Each of these parsers returns true when it owned the argument, with `why` left empty on
    // success.
    if (std::string why; ParseArchiveOption(args, i, o.Archive, why)) {
      if (!why.empty()) return fail(why);
      continue;
    }
    if (std::string why; ParseLimitsOption(args, i, o.Limits, why)) {
      if (!why.empty()) return fail(why);
      continue;
    }
    if (arg == "--raw") {
      o.CsvRaw = true;
      continue;
    }
    const std::string_view name = OptionName(arg);
    // Calling value may move i past the next argument, so it is called once per option.
    auto value = [&] { return TakeOptionValue(args, i); };
    // --passes FILE: the pass table instead of the report and the CSV.
    if (name == "--passes") {
      const std::string file = value();
      if (file.empty()) return fail("--passes needs a file name");
      o.PassesPath = BytePath(file);
      continue;
    }
    // --pass-gap MINUTES: the longest gap between two frames of one pass.
    if (name == "--pass-gap") {
      const std::string minutes = value();
      char* end = nullptr;
      const double gap = std::strtod(minutes.c_str(), &end);
      // Up to a year: a longer gap is no gap at all.
      if (minutes.empty() || *end != '\0' || !(gap > 0) || gap > 525600) {
        return fail("--pass-gap takes a number of minutes such as 10, not " + minutes);
      }
      // Minutes become whole seconds, rounded to the nearest: 0.01 minutes gives 0.6 + 0.5 = 1.1,
      // which truncates to 1 second.
      o.PassGapSeconds = static_cast<UtcSeconds>(gap * 60 + 0.5);
      passGapGiven = true;
      continue;
    }
    // --report FILE, --report=FILE, and the same for --csv.
    if (name != "--report" && name != "--csv") return fail("unknown option " + arg);
    const std::string file = value();
    if (file.empty()) return fail(std::string(name) + " needs a file name");
    if (name == "--report") {
      o.ReportPath = BytePath(file);
      reportGiven = true;
    } else {
      o.CsvPath = BytePath(file);
    }
  }
  // The checks below run only after all arguments are read, so their order decides which message
  // the user sees.
  if (o.LogPath.Empty()) return fail("no log given");
  if (passGapGiven && o.PassesPath.Empty()) return fail("--pass-gap goes with --passes FILE");
  if (!o.PassesPath.Empty()) {
    // The pass table is a run of its own: no report, no frames' CSV.
    // With --limits, each pass's worst limit level.
    if (reportGiven || !o.CsvPath.Empty() || o.CsvRaw || o.Follow ||
        !o.Archive.ArchivePath.Empty() || !o.Archive.MoreLogs.empty() ||
        !o.Limits.ViolationsPath.Empty() || o.Limits.FailOn) {
      return fail(
          "--passes writes the pass table of one log alone: give --report, --csv, --raw, "
          "--follow, --archive, --violations and --fail-on in another run");
    }
    // A station names the passes' station as it names the CSV's.
    if (const std::string why = CheckArchiveOptions(o.Archive, false, true, false); !why.empty()) {
      return fail(why);
    }
    // WriteReport is cleared so that no report is written even without --no-report.
    o.WriteReport = false;
    parsed.Outcome = ParseOutcome::Run;
    return parsed;
  }
  if (o.CsvRaw && o.CsvPath.Empty()) return fail("--raw adds columns to the CSV: give --csv FILE");
  // The two are refused together rather than letting one override the other.
  if (reportGiven && !o.WriteReport) return fail("--report and --no-report exclude each other");
  if (const std::string why =
          CheckArchiveOptions(o.Archive, reportGiven, !o.CsvPath.Empty(), o.Follow);
      !why.empty()) {
    return fail(why);
  }
  if (const std::string why = CheckLimitsOptions(o.Limits, !o.Archive.MoreLogs.empty());
      !why.empty()) {
    return fail(why);
  }
  // The violations may go to standard output only when neither a written report nor the CSV goes
  // there.
  if (o.Limits.ViolationsPath.IsStandardStream() &&
      ((o.WriteReport && o.ReportPath.IsStandardStream()) || o.CsvPath.IsStandardStream())) {
    return fail("only one of the report, the CSV and the violations can go to standard output");
  }
  if (o.WriteReport && o.ReportPath.IsStandardStream() && o.CsvPath.IsStandardStream()) {
    return fail("the report and the CSV cannot both go to standard output");
  }
  // A standard-input log needs an explicit report choice, since the default report path is built
  // from the log's name.
  if (o.LogPath.IsStandardStream() && o.WriteReport && !reportGiven) {
    return fail(NoReportNameText());
  }
  parsed.Outcome = ParseOutcome::Run;
  return parsed;
}

}  // namespace kestrovan
