#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "archive/archive_import.h"
#include "archive/archive_log_stream.h"
#include "archive/mission_archive.h"
#include "cli/archive_options.h"
#include "decoder/log_decoder.h"
#include "server/server_archive.h"
#include "server/server_import.h"
#include "server/server_log_stream.h"

namespace kestrovan {

// The --archive of a run: a file, a server, or none.
struct ArchiveDestination {
  MissionArchive* File = nullptr;
  ServerArchive* Server = nullptr;
  bool Any() const { return File != nullptr || Server != nullptr; }
};

// What one run of the batch decoder has to do with archives: read a LOG
// that is an archive (a file, or a server's URL) as a log of its frames, and
// add the run's frames to the --archive. The run calls OpenLog for its log,
// listens with Observer() beside its outputs, and calls RunEnded after the
// decode.
class ArchiveLink {
 public:
  // An error writing the destination is told on `err` at once.
  ArchiveLink(ArchiveDestination destination, const ArchiveOptions& options, std::FILE* err);
  ~ArchiveLink();
  ArchiveLink(const ArchiveLink&) = delete;
  ArchiveLink& operator=(const ArchiveLink&) = delete;

  // Opens `path` as a text log, or, when its content is an archive, as the
  // frames of that archive; a server's URL as the frames it holds (brought
  // into a file archive first when --archive is one: a download).
  FileResult OpenLog(LogInput& log, const BytePath& path);
  // The import into the --archive, or null without one.
  DecodeObserver* Observer();
  // After the run's decode: the import goes in whole when the log was read
  // whole; an archive read as LOG that failed midway is the log's error.
  void RunEnded(DecodeResult& result);

  // The run is over (a followed log's too): what it imported is kept when
  // `ok`, else what is still pending is rolled back.
  void Finish(bool ok);

  bool LogIsArchive() const { return source_ != nullptr || serverSource_ != nullptr; }
  // What the import added, or null without one.
  const ImportCounts* Counts() const;
  FileResult ImportError() const;

 private:
  FileResult OpenServerLog(LogInput& log, const BytePath& url);
  FileResult OpenArchiveFile(LogInput& log, const BytePath& path);
  std::string SourceFailure() const;

  ArchiveDestination destination_;
  const ArchiveOptions& options_;
  std::FILE* err_;
  BytePath logPath_;
  // The file an archive given as LOG is read from: the LOG itself, or the
  // server's frames downloaded into a temporary file.
  BytePath sourceFile_;
  BytePath downloaded_;  // removed with the link
  std::unique_ptr<MissionArchive> source_;
  std::unique_ptr<ArchiveLogStream> sourceStream_;
  std::unique_ptr<ServerArchive> serverSource_;
  std::unique_ptr<ServerLogStream> serverStream_;
  std::unique_ptr<std::istream> sourceInput_;
  std::unique_ptr<ArchiveImport> import_;
  std::unique_ptr<ServerImport> serverImport_;
};

}  // namespace kestrovan
