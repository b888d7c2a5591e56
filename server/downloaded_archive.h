#pragma once

#include "archive/mission_archive.h"
#include "decoder/file_path.h"
#include "server/server_archive.h"

namespace kestrovan {

// A server archive's frames within a time range brought into a temporary
// archive file (DownloadToArchiveFile: the server's ids and archive order),
// to be read as any archive file is. The file goes with the object.
class DownloadedArchive {
 public:
  DownloadedArchive() = default;
  ~DownloadedArchive();
  DownloadedArchive(const DownloadedArchive&) = delete;
  DownloadedArchive& operator=(const DownloadedArchive&) = delete;

  // Makes the file and fills it, or says why not: "URL: reason" for the
  // server, "FILE: reason" for the file.
  FileResult Download(ServerArchive& server, const TimeRange& range);
  // The file, once downloaded.
  const BytePath& Path() const { return path_; }

 private:
  BytePath path_;
};

}  // namespace kestrovan
