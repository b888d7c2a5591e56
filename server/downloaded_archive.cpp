/*
 * Downloads a server's frames into a uniquely named temporary SQLite file, which the destructor
 * deletes together with its -wal, -shm and -journal companions.
 */
#include "server/downloaded_archive.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "server/server_download.h"

namespace kestrovan {

DownloadedArchive::~DownloadedArchive() {
  if (path_.Empty()) return;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    unlink((path_.Bytes() + suffix).c_str());
  }
}

FileResult DownloadedArchive::Download(ServerArchive& server, const TimeRange& range) {
  // A new empty file in the folder of temporary files.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kestrovan-download-XXXXXX.sqlite").string();
  // mkstemps keeps the last 7 characters, ".sqlite", and replaces the XXXXXX before them.
  const int fd = mkstemps(pattern.data(), 7);
  if (fd < 0) return FileError{BytePath(pattern), std::strerror(errno)};
  close(fd);
  // Set before filling, so the destructor also removes a file left half written by a failure.
  path_ = BytePath(pattern);
  MissionArchive file;
  if (FileResult error = file.Open(path_, MissionArchive::Access::Writable)) return error;
  try {
    DownloadToArchiveFile(server.Connection(), range, file);
  } catch (const PgError& e) {
    return FileError{server.Path(), e.what()};
  } catch (const SqliteError& e) {
    return FileError{path_, e.what()};
  }
  return std::nullopt;
}

}  // namespace kestrovan
