/*
 * Path helpers on BytePath. They use std::filesystem with error codes, so no call throws.
 */
#include "decoder/file_path.h"

#include <filesystem>
#include <system_error>

namespace kestrovan {

bool IsSameFile(const BytePath& a, const BytePath& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(a.Bytes()),
                                                std::filesystem::path(b.Bytes()), ec);
  // Any error, such as a missing file, counts as "not the same".
  return same && !ec;
}

BytePath ResolveLinks(const BytePath& path) {
  namespace fs = std::filesystem;
  fs::path at(path.Bytes());
  // The system gives up after 40 links; so does this.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    // The loop stops at the first path that is not a link or cannot be examined.
    if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) break;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    // A relative target is resolved against the directory that holds the link.
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  // After 40 hops, the path reached so far is returned.
  return BytePath(at.string());
}

}  // namespace kestrovan
