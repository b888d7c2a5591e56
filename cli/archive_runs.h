#pragma once

#include <cstdio>
#include <istream>

#include "cli/batch.h"

namespace kestrovan {

// The batch decoder's run over its logs: each LOG decoded as RunBatch
// decodes one (an archive given as LOG read as a log of its frames), and
// with --archive FILE its whole frames added to FILE, one transaction per
// log, with a line "LOG: N frames, M new in FILE" or "LOG: not imported
// (WHY)". A log that cannot be read does not stop the others; a stop signal
// or an archive that fails does: no further log is started. The exit code
// is the worst of them.
int RunLogs(const BatchOptions& options, std::istream& in, std::FILE* out, std::FILE* err);

}  // namespace kestrovan
