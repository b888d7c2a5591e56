#include "cli/archive_options.h"

#include <string_view>

#include "archive/utf8_text.h"
#include "cli/option_value.h"

namespace kestrovan {

namespace {
constexpr std::string_view kOptions[] = {"--archive", "--station", "--since", "--until"};
}  // namespace

bool ParseArchiveOption(const std::vector<std::string>& args, std::size_t& i,
                        ArchiveOptions& options, std::string& error) {
  const std::string& arg = args[i];
  const std::string_view name = OptionName(arg);
  bool known = false;
  for (const std::string_view option : kOptions) known = known || name == option;
  if (!known) return false;
  const std::string value = TakeOptionValue(args, i);
  if (value.empty()) {
    error = std::string(name) + (name == "--station"   ? " needs a call sign"
                                 : name == "--archive" ? " needs a file name"
                                                       : " needs a UTC date or time");
    return true;
  }
  if (name == "--archive") {
    options.ArchivePath = BytePath(value);
  } else if (name == "--station") {
    // The archive keeps text as UTF-8 only, for every reader to read.
    if (!IsValidUtf8(value)) {
      error = "--station takes a call sign in UTF-8; the one given is not";
      return true;
    }
    options.Station = value;
  } else {
    const bool until = name == "--until";
    const std::optional<UtcSeconds> time = ParseUtcLimit(value, until);
    if (!time) {
      error = std::string(name) + " takes a UTC date or time such as 2026-12-01 or " +
              "2026-12-01T10:00:00Z, not " + value;
      return true;
    }
    (until ? options.Range.Until : options.Range.Since) = time;
  }
  return true;
}

std::string CheckArchiveOptions(const ArchiveOptions& options, bool reportFile, bool csvFile,
                                bool follow) {
  const bool archive = !options.ArchivePath.Empty();
  if (!options.MoreLogs.empty()) {
    if (!archive) return "only one log can be decoded at a time (several go with --archive)";
    if (reportFile)
      return "--report FILE takes one log; with several, each report goes next to its log";
    if (csvFile) return "--csv FILE takes one log; with several logs, give one at a time";
    if (follow) return "--follow follows one log";
  }
  if (options.Station && !archive && !csvFile) {
    return "--station names the station of a log for --archive, --csv or --passes";
  }
  if (options.Range.Since && options.Range.Until && *options.Range.Since > *options.Range.Until) {
    return "--since is later than --until";
  }
  return "";
}

std::string ArchiveUsageText() {
  return "  --archive FILE also add the whole frames of each LOG to the mission archive FILE\n"
         "                 (SQLite, made when missing); several LOGs may be given\n"
         "  --archive postgresql://[USER@]HOST[:PORT]/DATABASE[?sslmode=...]\n"
         "                 the same on a PostgreSQL server (its password from ~/.pgpass,\n"
         "                 PGPASSWORD or a service file, never in the URL)\n"
         "  --station CALL the station that received the logs, kept in the archive and\n"
         "                 named in the CSV's Stations column and the pass table\n"
         "  --since TIME   of an archive given as LOG, only frames received from TIME on\n"
         "  --until TIME   ... and up to TIME (UTC: 2026-12-01 or 2026-12-01T10:00:00Z;\n"
         "                 a date alone includes the whole day)\n"
         "                 An archive given as LOG (a file or a server's URL) reads as a\n"
         "                 log of its frames; given to --archive, it is merged in.\n";
}

}  // namespace kestrovan
