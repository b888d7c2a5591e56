#pragma once

#include <cstddef>
#include <cstdio>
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

// Reads the --limits file into `limits`. When it cannot be used, says why on
// `err` (a file that cannot be read as "cannot read limits PATH: reason", a
// wrong one in the compiler's form "PATH:LINE:COLUMN: reason", which editors
// jump to) and gives the exit code: 1 and 2.
std::optional<int> ReadLimitsOption(const BytePath& path, std::FILE* err,
                                    std::optional<LimitSet>& limits);

// The lines of the usage text about limits.
std::string LimitsUsageText();

}  // namespace kestrovan
