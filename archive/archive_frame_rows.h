#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/sqlite_database.h"
#include "decoder/frame.h"

namespace kestrovan {

// The frames of an archive file as an import or a merge adds to them: each
// frame once (by its BusTime and digits), with its earliest receive time.
class ArchiveFrameRows {
 public:
  // Prepares its statements; throws SqliteError.
  explicit ArchiveFrameRows(SqliteDatabase& db);

  struct Row {
    std::int64_t Id = 0;
    bool New = false;  // the archive did not hold it before
  };
  // Adds `frame` (`hex`: its digits, upper case; received at `time`, the
  // archive's text, when known), or finds it and gives it `time` when that
  // is earlier. Both views are read only during the call. Throws SqliteError.
  Row Add(const FrameRecord& frame, std::string_view hex,
          const std::optional<std::string_view>& time);

 private:
  SqliteDatabase& db_;
  SqliteStatement insert_;
  SqliteStatement find_;
  SqliteStatement setTime_;
};

}  // namespace kestrovan
