#pragma once

#include <cstdio>
#include <string>

namespace kestrovan {

// One line on standard error, named after the program as a shell user
// expects: "kestrovan-decode: MESSAGE".
void PrintError(std::FILE* err, const std::string& message);

}  // namespace kestrovan
