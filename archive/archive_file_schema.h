#pragma once

#include <string>

#include "archive/archive_schema.h"
#include "archive/sqlite_database.h"

namespace kestrovan {

// What an open SQLite database is, read without writing to it.
struct ArchiveKind {
  bool Ours = false;   // it carries the archive's application id
  bool Empty = false;  // no table at all: a new file to make an archive of
  int Version = 0;     // PRAGMA user_version
};
ArchiveKind RecogniseArchive(SqliteDatabase& db);

// Brings an archive (or an empty database) to the current schema in one
// transaction: a failure leaves it as it was. Its version is read again
// under the write lock, in case another program upgraded it meanwhile.
void UpgradeArchive(SqliteDatabase& db);

// The statements that make the current schema, as docs and tests show them.
std::string ArchiveSchemaSql();

}  // namespace kestrovan
