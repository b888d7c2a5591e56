#pragma once

#include <cstdio>
#include <istream>

#include "cli/options.h"

namespace kestrovan {

// Decodes the whole log in one streaming pass, writing the report and the
// CSV as it goes. `in` is read when the log is "-". Messages go to `err`;
// returns the exit code.
int RunBatch(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err);

}  // namespace kestrovan
