/*
 * Connects a ServerArchive to a PostgreSQL URL and checks its schema: a writable open upgrades it,
 * while a read-only open accepts only the current version.
 */
#include "server/server_archive.h"

#include "archive/archive_schema.h"
#include "server/server_schema.h"
#include "server/server_url.h"

namespace kestrovan {

FileResult ServerArchive::Open(const std::string& url, Access access, const char* applicationName) {
  url_ = url;
  // The URL's display form names the archive in every message returned below.
  shown_ = BytePath(UrlForDisplay(url));
  unreachable_ = false;
  try {
    db_ = std::make_unique<PgConnection>(url, applicationName);
  } catch (const PgError& e) {
    // Only a failed connection marks the archive unreachable; refusals after connecting leave the
    // flag false.
    unreachable_ = true;
    return FileError{shown_, e.what()};
  }
  try {
    if (access == Access::Writable) {
      UpgradeServerArchive(*db_);
      return std::nullopt;
    }
    const ServerArchiveKind kind = RecogniseServerArchive(*db_);
    // An empty database and one holding something else get separate reasons.
    if (!kind.Ours) {
      return FileError{shown_, kind.Empty ? "no archive in this database yet (an import makes one)"
                                          : "not an archive of this program"};
    }
    if (kind.Version > kServerSchemaVersion) {
      return FileError{shown_, "an archive of a newer schema (version " +
                                   std::to_string(kind.Version) +
                                   "); a newer kestrovan-decode reads it"};
    }
    if (kind.Version < kServerSchemaVersion) {
      return FileError{shown_, "an archive of an older schema; an import upgrades it"};
    }
  } catch (const ArchiveRefused& e) {
    return FileError{shown_, e.what()};
  } catch (const PgError& e) {
    return FileError{shown_, e.what()};
  }
  return std::nullopt;
}

}  // namespace kestrovan
