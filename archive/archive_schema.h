#pragma once

#include <cstdint>
#include <stdexcept>

namespace kestrovan {

// The archive file's schema version, kept in PRAGMA user_version. An archive
// of a newer version is refused and left as it is; an older one is upgraded.
// (The server keeps its own: server/server_schema.h.)
inline constexpr int kArchiveSchemaVersion = 3;
// PRAGMA application_id of every archive file ("KSTV"): an SQLite file
// without it belongs to some other program and is never written to.
inline constexpr std::int64_t kArchiveApplicationId = 0x4B535456;

// A database, in any store, that the program will not open as an archive,
// and why.
class ArchiveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kestrovan
