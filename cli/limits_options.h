#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "decoder/file_path.h"
#include "limits/limit_set.h"

namespace kestrovan {

// The batch decoder's limits options.
struct LimitsOptions {
  BytePath LimitsPath;          // --limits FILE; empty: no limits
  BytePath ViolationsPath;      // --violations FILE|-; empty: none
  std::optional<Level> FailOn;  // --fail-on yellow|red
  bool Given() const { return !LimitsPath.Empty(); }
};

// Reads a limits option at args[i] (--limits FILE, --violations FILE,
// --fail-on LEVEL, or the NAME=VALUE forms): false when args[i] is none of
// them. `i` moves past a separate value; `error` tells why one was refused.
bool ParseLimitsOption(const std::vector<std::string>& args, std::size_t& i, LimitsOptions& options,
                       std::string& error);

// What is wrong with the limits options once all arguments are read, or "".
// `severalLogs`: more than one log was given (with --archive).
std::string CheckLimitsOptions(const LimitsOptions& options, bool severalLogs);

// The lines of the usage text about limits.
std::string LimitsUsageText();

}  // namespace kestrovan
