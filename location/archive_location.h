#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "archive/archive_reads.h"
#include "decoder/file_path.h"

namespace kestrovan {

// Where a name given as a log or an archive leads. The only code that asks
// whether a name is a server's URL, a file holding an archive or a log: a
// third store is one more Place here, decided and opened in
// archive_location.cpp.
enum class Place {
  StandardInput,  // "-"
  Log,            // a text log (or a name that cannot be read: its reading says why)
  ArchiveFile,    // a file that begins with the SQLite header, whatever its name
  Server,         // postgresql://... or postgres://...
};

struct ArchiveLocation {
  Place Where = Place::Log;
  BytePath Name;
  // The name as messages show it: "standard input", a server's URL without
  // a password.
  std::string Shown;
  // Why the name may not be used at all, in the same words everywhere (a
  // URL that holds a password); empty when it may.
  std::string Refused;

  bool IsArchive() const { return Where == Place::ArchiveFile || Where == Place::Server; }
  bool OnServer() const { return Where == Place::Server; }
};

// Decides what `name`, given as a log, is. Reads at most a file's first
// bytes; connects to nothing.
ArchiveLocation Locate(const BytePath& name);
// The same for a name given where an archive is written (--archive): a
// server's URL, or else an archive file (made when missing), its content
// not read.
ArchiveLocation LocateArchive(const BytePath& name);

// The reads of the archive at `location` (a file or a server), open, or why
// not ("NAME: reason"). A file busy with another writer is waited for up to
// `busyWait`; a server's connection shows as `applicationName`.
FileResult OpenArchiveReads(const ArchiveLocation& location, std::chrono::milliseconds busyWait,
                            const char* applicationName, std::unique_ptr<ArchiveReads>& reads);

}  // namespace kestrovan
