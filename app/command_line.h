#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan::app {

enum class StartAction {
  OpenWindow,  // the window, with LogPath opened at once when it is not empty
  Help,        // the usage on standard output
  Version,     // the version on standard output
  UsageError,  // Error and the usage on standard error
};

struct CommandLine {
  StartAction Action = StartAction::OpenWindow;
  // The log as the operating system's bytes, which need not be UTF-8.
  std::string LogPath;
  std::string Error;
  // --limits FILE, as bytes ("" when not given).
  std::string LimitsPath;
};

// kestrovan-telemetry [--help] [--version] [--limits FILE] [--] [LOG]; `args` without the
// program's name. Every word that starts with "-" is an option (the usage
// error names it) unless it follows "--"; a lone "-" is a file name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The limits file the window starts with: --limits FILE, or else the
// user's own $XDG_CONFIG_HOME/kestrovan/limits.toml ($HOME/.config/... when
// XDG_CONFIG_HOME is unset or empty) when it exists; "" for none. The
// window keeps nothing: the file is where an operator sets them once.
std::string LimitsAtStart(const CommandLine& command, const char* xdgConfigHome, const char* home);

std::string UsageText();
std::string VersionText();

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;

// Answers --help, --version and a usage error on the terminal and gives the
// program's exit status; nothing when the window is to open.
std::optional<int> AnswerWithoutWindow(const CommandLine& command, std::FILE* out, std::FILE* err);

}  // namespace kestrovan::app
