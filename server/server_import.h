#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_import.h"
#include "archive/log_identity.h"
#include "archive/receive_time.h"
#include "decoder/log_decoder.h"
#include "server/server_archive.h"

namespace kestrovan {

// Adds the whole frames of a decode run to a server archive, as ArchiveImport
// does to a file: the same identity of logs, the same receive times, the
// same counts. A run is one transaction: its frames stream to the server
// with COPY into a staging table while the log is read, and go into the
// archive only once RunEnded(true) says the log was read whole; then the
// frames the archive lacks are inserted (server/staged_frames.h: each
// frame once, however many importers meet it at once),
// every reception is added, and a NOTIFY on kArchiveNotifyChannel tells
// readers at the commit. A run that fails, is interrupted or loses its
// server leaves nothing of the log. A followed log's later frames go in in
// batches, as into a file: a transaction that CommitDue commits once it is a
// second old.
//
// A log is known by its bytes and station (archive/log_identity.h), as in a
// file: the candidates are looked up once its head is read, before the
// first frame is sent (a connection in COPY can ask nothing else), under a
// lock that makes importers of one log wait for each other.
//
// An archive file as the source (an upload) sends its frames, logs and
// receptions within the range: only what the server lacks is added.
class ServerImport final : public DecodeObserver {
 public:
  using ErrorListener = ArchiveImport::ErrorListener;
  ServerImport(ServerArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ServerImport() override;
  ServerImport(const ServerImport&) = delete;
  ServerImport& operator=(const ServerImport&) = delete;

  void Started(const BytePath& log) override;
  void LineHead(std::string_view head, bool frameLine) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override;
  void LogBytes(std::string_view bytes) override;

  void RunEnded(bool readWhole);
  // Commits the batch of a followed log's frames once it is a second old.
  void CommitDue();

  // The counts of the last run (what its log row holds).
  const ImportCounts& Counts() const { return counts_; }
  // Every frame heard, over all runs (a followed log replaced by new ones).
  ImportCounts TotalCounts() const;
  const FileResult& Error() const { return error_; }

 private:
  void Fail(const std::string& why);
  void BeginBatch();
  void StageFrame(const FrameRecord& frame, std::int64_t lineNumber);
  void SendRows();
  // The log's identity: its lock and the stored logs that may be it, once
  // its head is read (or at the commit for a log shorter than its head);
  // at the commit, which one it is.
  void LockAndLookUpCandidates();
  void SettleLogRow();
  void CommitBatch();
  void Rollback();
  void WriteLogRow();

  ServerArchive& archive_;
  ImportSource source_;
  ErrorListener failed_;
  ImportCounts counts_;
  FileResult error_;
  ReceiveClock clock_;
  std::optional<UtcSeconds> frameTime_;  // of the frame line whose head came last
  std::int64_t lineNumber_ = 0;
  std::optional<std::int64_t> logId_;  // known once a batch of this run committed
  bool logRowMadeInBatch_ = false;     // logId_'s row inserted by the open batch
  LogIdentityReader identity_;         // of the run's bytes
  struct Candidate {
    std::int64_t Id = 0;
    LogIdentity Stored;
  };
  std::vector<Candidate> candidates_;
  bool candidatesLookedUp_ = false;
  bool copying_ = false;              // the staging COPY is open
  std::int64_t newFramesBefore_ = 0;  // logs.new_frames of a log imported before
  bool inRun_ = false;
  bool runEndedBefore_ = false;
  bool inBatch_ = false;
  bool batchOpen_ = false;  // the open batch holds a followed log's frames
  std::chrono::steady_clock::time_point batchBegun_;
  ImportCounts runsBefore_;  // counts of the runs before the last
  bool lastFrameCut_ = false;
  bool uploadPending_ = false;  // an archive file's rows go at the end of its run
  std::string rows_;            // COPY rows not yet sent
};

}  // namespace kestrovan
