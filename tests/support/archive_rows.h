#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "archive/sqlite_database.h"

namespace kestrovan::testing {

// The rows of a query on an archive file, every value as text ("NULL" for
// none); waits up to 10 s for another program's write to end.
inline std::vector<std::vector<std::string>> QueryArchiveFile(const std::string& archive,
                                                              const std::string& sql) {
  SqliteDatabase db(archive, SqliteAccess::ReadOnly);
  db.WaitWhileBusy(std::chrono::milliseconds(10000));
  SqliteStatement statement(db, sql);
  std::vector<std::vector<std::string>> rows;
  while (statement.Step()) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < statement.ColumnCount(); ++c) {
      row.push_back(statement.IsNull(c) ? "NULL" : std::string(statement.Text(c)));
    }
  }
  return rows;
}

}  // namespace kestrovan::testing
