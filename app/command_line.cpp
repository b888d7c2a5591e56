#include "app/command_line.h"

#include "kestrovan/version.h"

namespace kestrovan::app {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Help, the version and a mistake answer alone, without a log.
  auto answer = [](StartAction action, const std::string& error = std::string()) {
    return CommandLine{action, std::string(), error};
  };
  CommandLine command;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && (arg == "--help" || arg == "-h")) return answer(StartAction::Help);
    if (!optionsEnded && arg == "--version") return answer(StartAction::Version);
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return answer(StartAction::UsageError, "unknown option " + arg);
    }
    if (arg.empty()) return answer(StartAction::UsageError, "the log's name is empty");
    if (!command.LogPath.empty()) {
      return answer(StartAction::UsageError, "only one log can be opened at a time");
    }
    command.LogPath = arg;
  }
  return command;
}

std::string UsageText() {
  return "Usage: kestrovan-telemetry [LOG]\n"
         "\n"
         "Opens the Kestrovan-1 telemetry decoder's window. A LOG named here is\n"
         "decoded at once, as if chosen with File > Open Text File.\n"
         "\n"
         "  --help     show this text\n"
         "  --version  show the version\n"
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
      std::fprintf(err, "kestrovan-telemetry: %s\n\n%s", command.Error.c_str(),
                   UsageText().c_str());
      return kExitUsage;
    case StartAction::OpenWindow:
      break;
  }
  return std::nullopt;
}

}  // namespace kestrovan::app
