#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_writer.h"
#include "archive/imported_log.h"
#include "decoder/file_path.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// An import into any store, written once: it hears the decode loop, keeps
// the log's side (ImportedLog) and decides when a transaction begins, is
// committed or rolled back, as ArchiveWriter promises. A store supplies the
// steps below, each of which throws StoreError; the first error is told and
// ends the writing.
class ImportWriter : public ArchiveWriter {
 public:
  void Started(const BytePath& log) final;
  void LineHead(std::string_view head, bool frameLine) final;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) final;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) final;
  void Finished() final;
  void LogBytes(std::string_view bytes) final;

  void RunEnded(bool readWhole) final;
  void CommitDue() final;
  ImportCounts TotalCounts() const final { return log_.TotalCounts(); }
  // The counts of the last run (what its log row holds).
  const ImportCounts& Counts() const { return log_.Counts(); }

 protected:
  ImportWriter(BytePath archive, ImportSource source, ErrorListener failed);

  // Whether the store has a transaction open.
  virtual bool InTransaction() const = 0;
  // A run begins: its transaction (and whatever the store keeps of a run).
  virtual void BeginRun() = 0;
  // A transaction for frames outside a run (a followed log's, a frame made
  // whole again after its run).
  virtual void BeginTransaction() = 0;
  // The log's head is read: the store's logs that may be this one, handed
  // to log_.AddCandidate (log_.LookingUpCandidates() first).
  virtual void LookUpCandidates() = 0;
  // Whether frames go in as they are decoded; a store that takes another
  // archive's frames its own way at the run's end says no.
  virtual bool TakesFrames() const { return true; }
  // A whole frame, of line log_.LineNumber() and time log_.FrameTime().
  virtual void AddFrame(const FrameRecord& frame) = 0;
  // The open transaction's view of the log's row is brought up to date, for
  // a store that keeps it as the frames come.
  virtual void KeepLogRow() {}
  // Which stored log the run is, its row written, the transaction committed.
  virtual void Commit() = 0;
  // The run is kept: its open transaction committed, and whatever else a
  // writer does then (an archive's logs brought along, an upload sent).
  virtual void KeepRun() {
    if (InTransaction()) Commit();
  }
  // Undoes the open transaction, if any; never throws.
  virtual void Rollback() = 0;
  // The run is over, kept or not.
  virtual void RunOver() {}

  // Tells the first error, rolls back and stops.
  void Fail(const std::string& why);
  bool FromArchive() const { return source_.SourceArchive.has_value(); }

  ImportSource source_;
  ImportedLog log_;

 private:
  void CommitNow();

  BytePath archive_;
  bool inRun_ = false;
  bool runEndedBefore_ = false;  // later runs are a followed log's, read again
  bool batchOpen_ = false;       // the open transaction holds a followed log's frames
  FollowedBatch batch_;
};

}  // namespace kestrovan
