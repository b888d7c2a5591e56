#pragma once

#include <optional>
#include <string>

#include "decoder/file_path.h"

namespace kestrovan {

// A report path the program chose itself (the log's name with ".tlm") may
// already hold a file the user keeps for something else: "notes.2024.txt"
// puts its report at "notes.tlm". Such a file is replaced only when it is a
// report already, that is a regular file that starts with the report's title
// line (or holds only a beginning of it: a report cut short). Returns nothing
// when the path may be written, else why not, naming the path: "PATH exists
// and is not a TLM report; not replaced". A FIFO there is never opened for
// long: the check does not wait for a writer.
std::optional<std::string> RefuseToReplaceForeignFile(const BytePath& derivedReport);

}  // namespace kestrovan
