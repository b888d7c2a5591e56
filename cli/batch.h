#pragma once

#include <cstdio>
#include <istream>

#include "cli/options.h"

namespace kestrovan {

class ArchiveLink;

// Decodes the whole log in one streaming pass, writing the report and the
// CSV as it goes. `in` is read when the log is "-". Messages go to `err`;
// returns the exit code. `archive`, when given, opens the log (an archive
// given as LOG) and hears the decode (the import into --archive FILE).
int RunBatch(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err,
             ArchiveLink* archive = nullptr);

}  // namespace kestrovan
