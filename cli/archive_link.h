#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_import.h"
#include "archive/archive_log_stream.h"
#include "archive/archive_merge.h"
#include "archive/archive_reads.h"
#include "archive/frame_receipts.h"
#include "archive/mission_archive.h"
#include "cli/archive_options.h"
#include "cli/stop_signals.h"
#include "decoder/log_decoder.h"
#include "location/archive_location.h"
#include "server/downloaded_archive.h"
#include "server/server_archive.h"
#include "server/server_import.h"
#include "server/server_log_stream.h"
#include "server/server_upload_writer.h"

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
// decode. The log's frames stay in one open transaction until Finish: they
// go in only when the whole run succeeded (log read whole, every output
// written).
class ArchiveLink {
 public:
  // An error writing the destination is told on `err` at once. `stop`: the
  // stop signals of all the logs' runs.
  ArchiveLink(ArchiveLocation log, ArchiveDestination destination, const ArchiveOptions& options,
              std::FILE* err, StopSignals& stop);
  ~ArchiveLink();
  ArchiveLink(const ArchiveLink&) = delete;
  ArchiveLink& operator=(const ArchiveLink&) = delete;

  StopSignals& Stop() { return stop_; }

  // Opens `path` as a text log, or, when its content is an archive, as the
  // frames of that archive; a server's URL as the frames it holds (brought
  // into a file archive first when --archive is one: a download). `receipts`
  // then tells each frame's receive time and stations as an archive file
  // holds them (a text log's come from its lines).
  FileResult OpenLog(LogInput& log, FrameReceipts& receipts);
  // The import into the --archive, or null without one.
  DecodeObserver* Observer();
  // After the run's decode: an archive read as LOG that failed midway is the
  // log's error. Notes whether the log was read whole.
  void RunEnded(DecodeResult& result);
  // A followed log's first run was whole and its outputs written: it is
  // kept now, before following begins.
  void KeepFirstRun();
  // While following: frames waiting in the archive's open transaction go in
  // once it is about a second old.
  void CommitDue() {
    if (writer_) writer_->CommitDue();
  }

  // The run is over (a followed log's too): its import is kept when `ok`,
  // else rolled back (frames committed while following stay).
  void Finish(bool ok);
  // Why the run's log is not in the archive, after Finish(false): its
  // words for "LOG: not imported (WHY)".
  std::string NotImportedReason() const;

  bool LogIsArchive() const { return source_ != nullptr || serverSource_ != nullptr; }
  // What the import added over all its runs, or nothing without one.
  std::optional<ImportCounts> Counts() const;
  FileResult ImportError() const;

 private:
  FileResult OpenServerLog(LogInput& log, const BytePath& url, FrameReceipts& receipts);
  FileResult OpenArchiveFile(LogInput& log, const BytePath& path, FrameReceipts& receipts);
  // With --station, the frames the chosen stations received, as `reads`
  // find them: the archive read as a log holds those alone.
  FileResult ChooseStations(ArchiveReads& reads);
  std::string SourceFailure() const;

  ArchiveLocation location_;  // of the LOG
  ArchiveDestination destination_;
  const ArchiveOptions& options_;
  std::FILE* err_;
  StopSignals& stop_;
  BytePath logPath_;
  enum class Decoded { NotRun, Whole, Unreadable, Stopped };
  Decoded decoded_ = Decoded::NotRun;
  // The file an archive given as LOG is read from: the LOG itself, or the
  // server's frames downloaded into a temporary file.
  BytePath sourceFile_;
  DownloadedArchive downloaded_;              // goes after the readers below
  std::unique_ptr<FrameIdSet> chosenFrames_;  // with --station; outlives the streams
  std::unique_ptr<MissionArchive> source_;
  std::unique_ptr<ArchiveLogStream> sourceStream_;
  std::unique_ptr<ServerArchive> serverSource_;
  std::unique_ptr<ServerLogStream> serverStream_;
  std::unique_ptr<std::istream> sourceInput_;
  std::unique_ptr<ArchiveWriter> writer_;
};

}  // namespace kestrovan
