#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/import_writer.h"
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
// An archive file is uploaded by ServerUpload.
class ServerImport final : public ImportWriter {
 public:
  ServerImport(ServerArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ServerImport() override;
  ServerImport(const ServerImport&) = delete;
  ServerImport& operator=(const ServerImport&) = delete;

 private:
  bool InTransaction() const override { return inBatch_; }
  void BeginRun() override;
  void BeginTransaction() override;
  // The log's lock and the stored logs that may be it, once its head is
  // read (or at the commit for a log shorter than its head).
  void LookUpCandidates() override;
  // Staged: sent with COPY, held until the candidates are known.
  void AddFrame(const FrameRecord& frame) override;
  // The staged frames merged, which stored log the run is, its row and
  // receptions written, the commit told.
  void Commit() override;
  void Rollback() override;

  void SendRows();
  void SettleLogRow();
  void WriteLogRow();

  ServerArchive& archive_;
  std::optional<std::int64_t> logId_;  // known once a batch of this run committed
  bool logRowMadeInBatch_ = false;     // logId_'s row inserted by the open batch
  bool copying_ = false;               // the staging COPY is open
  std::int64_t newFramesBefore_ = 0;   // logs.new_frames of a log imported before
  bool inBatch_ = false;
  std::string rows_;  // COPY rows not yet sent
  std::string hex_;   // reused for every frame
};

}  // namespace kestrovan
