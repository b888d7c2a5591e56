#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace kestrovan::testing {

// A path a log cannot be read from, and the reason the system gives.
struct UnopenableLog {
  std::string path;
  std::string reason;
};

// The logs that cannot be opened, made in `dir`: missing, a folder, a
// device, and (unless run as root, who reads regardless) a file without
// permissions that holds `lockedBytes`.
inline std::vector<UnopenableLog> UnopenableLogs(const TempDir& dir,
                                                 const std::string& lockedBytes) {
  WriteFile(dir.File("locked.txt"), lockedBytes);
  chmod(dir.File("locked.txt").c_str(), 0);
  std::vector<UnopenableLog> logs = {{dir.File("missing.txt"), "No such file or directory"},
                                     {dir.Path().string(), "Is a directory"},
                                     {"/dev/zero", "not a regular file"}};
  if (geteuid() != 0) logs.push_back({dir.File("locked.txt"), "Permission denied"});
  return logs;
}

}  // namespace kestrovan::testing
