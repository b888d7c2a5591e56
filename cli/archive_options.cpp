/*
 * Reads the archive options one argument at a time into ArchiveOptions and refuses a bad value
 * with its reason. Once every argument is read, it checks the options as a whole and supplies
 * their usage lines. Call ParseArchiveOption on each argument in turn, and call
 * CheckArchiveOptions only after the last one, since it weighs the extra logs and the time range
 * together.
 */
#include "cli/archive_options.h"

#include <string_view>

#include "archive/utf8_text.h"
#include "cli/option_value.h"

namespace kestrovan {

namespace {
// These are the names ParseArchiveOption accepts; any other name returns false before
// TakeOptionValue, so `i` stays where it was.
constexpr std::string_view kOptions[] = {"--archive", "--station", "--stations", "--since",
                                         "--until"};

// Why a call sign cannot stand in the CSV's Stations column (";" between
// stations, one line a row), or "".
std::string WhatIsWrongWithCallSign(const std::string& call) {
  if (!IsValidUtf8(call)) return "takes a call sign in UTF-8; the one given is not";
  for (const char c : call) {
    if (c == ';') return "takes a call sign without ';' (it separates stations in the CSV)";
    // The cast stops the bytes of multibyte UTF-8 characters, at 0x80 and above, from reading as
    // negative (and so below 0x20) where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "takes a call sign without control characters (such as a line end or a tab)";
    }
  }
  // An empty call sign also gets "" here; the caller refuses it separately.
  return "";
}

}  // namespace

bool ParseArchiveOption(const std::vector<std::string>& args, std::size_t& i,
                        ArchiveOptions& options, std::string& error) {
  const std::string& arg = args[i];
  const std::string_view name = OptionName(arg);
  bool known = false;
  for (const std::string_view option : kOptions) known = known || name == option;
  if (!known) return false;
  const std::string value = TakeOptionValue(args, i);
  // An empty value still returns true: the option was recognized, and `error` carries the refusal.
  if (value.empty()) {
    error = std::string(name) + (name == "--station"    ? " needs a call sign"
                                 : name == "--stations" ? " needs call signs, ',' between them"
                                 : name == "--archive"  ? " needs a file name"
                                                        : " needs a UTC date or time");
    return true;
  }
  if (name == "--archive") {
    options.ArchivePath = BytePath(value);
  } else if (name == "--station" || name == "--stations") {
    // The archive keeps text as UTF-8 only, for every reader to read.
    std::vector<std::string> calls;
    if (name == "--station") {
      calls.push_back(value);
    } else {
      // Splits at every comma and keeps empty pieces: "A,,B" gives "A", "", "B", and "A," gives
      // "A", "". The loop ends once `from` moves past the end.
      for (std::size_t from = 0; from <= value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        calls.push_back(value.substr(from, comma - from));
        from = comma + 1;
      }
    }
    for (const std::string& call : calls) {
      if (const std::string why = WhatIsWrongWithCallSign(call); !why.empty()) {
        error = std::string(name) + ' ' + why;
        return true;
      }
      // This comes after the character check, because an empty piece passes that check.
      if (call.empty()) {
        error = std::string(name) + " needs call signs, ',' between them";
        return true;
      }
      // Station stays the first call given across all --station and --stations arguments; Stations
      // keeps every call in order, duplicates included.
      if (!options.Station) options.Station = call;
      options.Stations.push_back(call);
    }
  } else {
    const bool until = name == "--until";
    // `until` tells the parser which end of the range this value limits.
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
  // These checks apply only when more than one log was given; the first one that fails is the one
  // reported.
  if (!options.MoreLogs.empty()) {
    if (!archive) return "only one log can be decoded at a time (several go with --archive)";
    if (reportFile)
      return "--report FILE takes one log; with several, each report goes next to its log";
    if (csvFile) return "--csv FILE takes one log; with several logs, give one at a time";
    if (follow) return "--follow follows one log";
  }
  // Equal limits pass: a range from one instant to that same instant is allowed.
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
         "                 named in the CSV's Stations column and the pass table; of an\n"
         "                 archive given as LOG, only the frames CALL received (again, or\n"
         "                 --stations A,B, for several stations)\n"
         "  --since TIME   of an archive given as LOG, only frames received from TIME on\n"
         "  --until TIME   ... and up to TIME (UTC: 2026-12-01 or 2026-12-01T10:00:00Z;\n"
         "                 a date alone includes the whole day)\n"
         "                 An archive given as LOG (a file or a server's URL) reads as a\n"
         "                 log of its frames; given to --archive, it is merged in.\n";
}

}  // namespace kestrovan
