/*
 * Writes one error line to `err`, prefixed with the program's name.
 */
#include "cli/error_line.h"

namespace kestrovan {

void PrintError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "kestrovan-decode: %s\n", message.c_str());
}

}  // namespace kestrovan
