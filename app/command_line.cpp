/*
 * Turns the program's arguments into a CommandLine, answers help, the version and usage errors on
 * the terminal with an exit status, and picks the limits file the window starts with.
 * ParseCommandLine runs first; AnswerWithoutWindow then either gives the status to exit with or
 * nothing, and only then does LimitsAtStart choose between an explicit --limits path and the
 * user's own file under the XDG or home config folder.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include "kestrovan/version.h"

namespace kestrovan::app {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Help, the version and a mistake answer alone, without a log.
  auto answer = [](StartAction action, const std::string& error = std::string()) {
    // LogPath and LimitsPath gathered so far are dropped, so only the action and the error remain.
    return CommandLine{action, std::string(), error, std::string()};
  };
  CommandLine command;
  bool optionsEnded = false;
  // Set by a bare --limits: the next word is the file whatever it looks like, so "--limits --help"
  // makes "--help" the limits file's name.
  bool limitsFollow = false;
  for (const std::string& arg : args) {
    if (limitsFollow) {
      limitsFollow = false;
      if (arg.empty()) return answer(StartAction::UsageError, "the limits file's name is empty");
      command.LimitsPath = arg;
      continue;
    }
    // The first of help, version or a mistake ends the scan: "--help --bogus" shows help, while
    // "--bogus --help" is a usage error.
    if (!optionsEnded && (arg == "--help" || arg == "-h")) return answer(StartAction::Help);
    if (!optionsEnded && arg == "--limits") {
      limitsFollow = true;
      continue;
    }
    if (!optionsEnded && arg.rfind("--limits=", 0) == 0) {
      // 9 is the length of "--limits=": "--limits=a.toml" gives "a.toml", and a later --limits
      // replaces an earlier one.
      command.LimitsPath = arg.substr(9);
      if (command.LimitsPath.empty()) {
        return answer(StartAction::UsageError, "the limits file's name is empty");
      }
      continue;
    }
    if (!optionsEnded && arg == "--version") return answer(StartAction::Version);
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The size test lets a lone "-" fall through as a log's name.
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return answer(StartAction::UsageError, "unknown option " + arg);
    }
    if (arg.empty()) return answer(StartAction::UsageError, "the log's name is empty");
    if (!command.LogPath.empty()) {
      return answer(StartAction::UsageError, "only one log can be opened at a time");
    }
    command.LogPath = arg;
  }
  // --limits was the last word, with no file after it.
  if (limitsFollow) return answer(StartAction::UsageError, "--limits needs a file");
  return command;
}

std::string LimitsAtStart(const CommandLine& command, const char* xdgConfigHome, const char* home) {
  // An explicit file is returned without checking that it exists.
  if (!command.LimitsPath.empty()) return command.LimitsPath;
  std::string folder;
  if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') {
    folder = xdgConfigHome;
  } else if (home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  const std::string path = folder + "/kestrovan/limits.toml";
  struct stat info {};
  // A missing file, or a directory of that name, gives "" and the window starts without limits.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return path;
}

std::string UsageText() {
  return "Usage: kestrovan-telemetry [LOG]\n"
         "       kestrovan-telemetry --limits FILE [LOG]\n"
         "\n"
         "Opens the Kestrovan-1 telemetry decoder's window. A LOG named here is\n"
         "decoded at once, as if chosen with File > Open Text File; a mission\n"
         "archive (a file, or postgresql://USER@HOST/DATABASE on a server) is shown.\n"
         "\n"
         "  --limits FILE  judge values by the limits in FILE (TOML); without it,\n"
         "                 by $XDG_CONFIG_HOME/kestrovan/limits.toml when it exists\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "kestrovan-decode decodes logs of any size without a window.\n";
}

std::string VersionText() {
  return VersionLine("kestrovan-telemetry");
}

std::optional<int> AnswerWithoutWindow(const CommandLine& command, std::FILE* out, std::FILE* err) {
  switch (command.Action) {
    case StartAction::Help:
      std::fputs(UsageText().c_str(), out);
      return kExitOk;
    case StartAction::Version:
      std::fputs(VersionText().c_str(), out);
      return kExitOk;
    case StartAction::UsageError:
      // The reason, a blank line, then the whole usage.
      std::fprintf(err, "kestrovan-telemetry: %s\n\n%s", command.Error.c_str(),
                   UsageText().c_str());
      return kExitUsage;
    case StartAction::OpenWindow:
      break;
  }
  return std::nullopt;
}

}  // namespace kestrovan::app
