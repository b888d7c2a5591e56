#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "archive/archive_import.h"
#include "archive/archive_log_stream.h"
#include "archive/frame_receipts.h"
#include "archive/mission_archive.h"
#include "cli/archive_options.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// What one run of the batch decoder has to do with archives: read a LOG
// that is an archive as a log of its frames, and add the run's frames to
// the --archive FILE. The run calls OpenLog for its log, listens with
// Observer() beside its outputs, and calls RunEnded after the decode.
class ArchiveLink {
 public:
  // `destination`: the open --archive FILE, or null. An error writing it is
  // told on `err` at once.
  ArchiveLink(MissionArchive* destination, const ArchiveOptions& options, std::FILE* err);

  // Opens `path` as a text log, or, when its content is an archive, as the
  // frames of that archive; `receipts` then tells each frame's receive time
  // and stations as the archive holds them (a text log's come from its lines).
  FileResult OpenLog(LogInput& log, const BytePath& path, FrameReceipts& receipts);
  // The import into the --archive FILE, or null without one.
  DecodeObserver* Observer();
  // After the run's decode: the import goes in whole when the log was read
  // whole; an archive read as LOG that failed midway is the log's error.
  void RunEnded(DecodeResult& result);

  // The run is over (a followed log's too): what it imported is kept when
  // `ok`, else what is still pending is rolled back.
  void Finish(bool ok) {
    if (import_) import_->RunEnded(ok);
  }

  bool LogIsArchive() const { return source_ != nullptr; }
  // The frames the log held (frame lines, or frames of an archive).
  const ArchiveImport* Import() const { return import_.get(); }
  FileResult ImportError() const;

 private:
  MissionArchive* destination_;
  const ArchiveOptions& options_;
  std::FILE* err_;
  BytePath logPath_;
  std::unique_ptr<MissionArchive> source_;
  std::unique_ptr<ArchiveLogStream> sourceStream_;
  std::unique_ptr<std::istream> sourceInput_;
  std::unique_ptr<ArchiveImport> import_;
};

}  // namespace kestrovan
