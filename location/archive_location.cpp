/*
 * Decides what a name from the command line stands for (a server URL, standard input, an SQLite
 * archive file or a text log) and opens archive reads for a located archive. Locate and
 * LocateArchive both try the URL test first, so a URL is never taken for a file name.
 * OpenArchiveReads takes either one's result and picks the server or the file reader by Where.
 */
#include "location/archive_location.h"

#include <optional>

#include "archive/archive_file_reads.h"
#include "archive/mission_archive.h"
#include "server/server_archive_reads.h"
#include "server/server_url.h"

namespace kestrovan {

namespace {

// A server's URL, located; nothing when `name` is none.
std::optional<ArchiveLocation> ServerLocation(const BytePath& name) {
  if (!IsServerUrl(name.Bytes())) return std::nullopt;
  ArchiveLocation location;
  location.Name = name;
  location.Where = Place::Server;
  location.Shown = UrlForDisplay(name.Bytes());
  // A URL holding a password is still a server location, with Refused set, so every user of it
  // reports the same refusal.
  if (UrlHoldsPassword(name.Bytes())) location.Refused = PasswordInUrlText();
  return location;
}

}  // namespace

ArchiveLocation Locate(const BytePath& name) {
  if (std::optional<ArchiveLocation> server = ServerLocation(name)) return *server;
  ArchiveLocation location;
  location.Name = name;
  if (name.IsStandardStream()) {
    location.Where = Place::StandardInput;
    location.Shown = "standard input";
  } else {
    // A file that cannot be read, or lacks the header, becomes a Log; reading it as a log reports
    // why.
    location.Where = HasSqliteHeader(name) ? Place::ArchiveFile : Place::Log;
    location.Shown = name.Bytes();
  }
  return location;
}

ArchiveLocation LocateArchive(const BytePath& name) {
  if (std::optional<ArchiveLocation> server = ServerLocation(name)) return *server;
  ArchiveLocation location;
  location.Name = name;
  // No header is checked, since the archive file may not exist yet.
  location.Where = Place::ArchiveFile;
  location.Shown = name.Bytes();
  return location;
}

FileResult OpenArchiveReads(const ArchiveLocation& location, std::chrono::milliseconds busyWait,
                            const char* applicationName, std::unique_ptr<ArchiveReads>& reads) {
  // A refused location fails before any connection, and its message names the Shown form, not the
  // raw URL.
  if (!location.Refused.empty()) return FileError{BytePath(location.Shown), location.Refused};
  if (location.OnServer()) {
    auto server = std::make_unique<ServerArchiveReads>();
    // On failure `reads` keeps what it held and the half-opened reader is destroyed here; it is
    // replaced only on success.
    if (FileResult error = server->Open(location.Name.Bytes(), applicationName)) return error;
    reads = std::move(server);
    return std::nullopt;
  }
  auto file = std::make_unique<ArchiveFileReads>();
  if (FileResult error = file->Open(location.Name, busyWait)) return error;
  reads = std::move(file);
  return std::nullopt;
}

}  // namespace kestrovan
