#pragma once

#include <cstdio>
#include <istream>

#include "cli/options.h"

namespace kestrovan {

// --passes FILE: the pass table of a log or an archive as CSV, and nothing
// else. An archive's passes come from its receptions (no frame is decoded);
// a text log is decoded for its lines' receive times. The table goes beside
// FILE and takes its place only when it is whole. Returns the exit code.
int RunPasses(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err);

}  // namespace kestrovan
