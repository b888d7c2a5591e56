#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace kestrovan::testing {

// Runs the built kestrovan-decode, in the C locale unless told otherwise.
inline ProgramResult Decode(const std::vector<std::string>& args,
                            const std::vector<std::string>& env = {"LC_ALL=C"}) {
  return RunProgram(KESTROVAN_DECODE_PROGRAM, args, env);
}

// Runs the built kestrovan-decode with standard input read from `input`.
inline ProgramResult DecodeWithInput(const std::vector<std::string>& args,
                                     const std::string& input) {
  return RunProgram(KESTROVAN_DECODE_PROGRAM, args, {"LC_ALL=C"}, input);
}

// Whether DecodeAsUser can run the decoder as an ordinary user here.
inline bool CanDecodeAsUser() {
  return geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0;
}

// Runs the decoder as an ordinary user, so that file permissions apply even
// when the tests run as root.
inline ProgramResult DecodeAsUser(const std::vector<std::string>& args) {
  if (geteuid() != 0) return Decode(args);
  std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                  KESTROVAN_DECODE_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", all, {"LC_ALL=C"});
}

}  // namespace kestrovan::testing
