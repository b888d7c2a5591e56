#include "decoder/file_path.h"

#include <filesystem>
#include <system_error>

namespace kestrovan {

bool IsSameFile(const BytePath& a, const BytePath& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(a.Bytes()),
                                                std::filesystem::path(b.Bytes()), ec);
  return same && !ec;
}

}  // namespace kestrovan
