#pragma once

#include <string>

#include "server/pg_connection.h"

namespace kestrovan {

// The server archive's schema version, kept in the table archive_schema
// beside the name of the program it belongs to. A newer version is refused
// and left as it is; an older one is upgraded by an import.
inline constexpr int kServerSchemaVersion = 3;

// What a database is to this program, read without writing to it.
struct ServerArchiveKind {
  bool Ours = false;   // archive_schema names this program
  bool Empty = false;  // no table at all in its schema: a new archive to make
  int Version = 0;
};
ServerArchiveKind RecogniseServerArchive(PgConnection& db);

// Brings the database to the current schema in one transaction, serialised
// with other importers by an advisory lock: four stations starting on an
// empty database make it once. Throws ArchiveRefused for another program's
// database or a newer schema (left untouched), PgError when the server fails.
void UpgradeServerArchive(PgConnection& db);

// The statements of the current schema, as docs and tests show them.
std::string ServerSchemaSql();

}  // namespace kestrovan
