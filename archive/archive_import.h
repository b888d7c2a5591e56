#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/log_identity.h"
#include "archive/mission_archive.h"
#include "archive/receive_time.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// What one import added.
struct ImportCounts {
  std::uint64_t FrameLines = 0;   // every frame line read, whole or not
  std::uint64_t NewFrames = 0;    // frames the archive did not hold before
  std::uint64_t CutFrames = 0;    // frame lines cut short or with other characters: left out
  std::uint64_t WithoutTime = 0;  // whole frames whose line said no receive time
};

// Where the frames of an import come from.
struct ImportSource {
  // A text log: its path as given (kept in logs.path) and the station's
  // call sign, if given. A log is known again by its bytes and station
  // (archive/log_identity.h), whatever its name: importing it again, or a
  // copy, adds nothing; a log grown since adds its new lines.
  std::string LogPath;
  std::optional<std::string> Station;
  // Or another archive, read as a log of its frames in archive order: its
  // logs and receptions (within `Range`) come along with the frames.
  std::optional<BytePath> SourceArchive;
  TimeRange Range;
};

// Adds the whole frames of a decode run to an archive (log_import.cpp; the
// merge of another archive's logs and receptions in archive_merge.cpp): one more listener of
// the decode loop, beside the report and the CSV. A run (Started..Finished)
// is one transaction, made lasting by RunEnded(true) once the caller knows
// the log was read to its end and the run's outputs were written, so an
// import that fails, is interrupted or is killed leaves the archive as it
// was. Frames heard outside a run (a followed log's new lines) go in in
// batches: a transaction that CommitDue commits once it is a second old, so
// that the disk is synced about once a second, not at every frame; a run
// after the first (a followed log read again from its start) is kept at its
// Finished.
class ArchiveImport final : public DecodeObserver {
 public:
  // `failed` hears the first error at once, so that a user following a log
  // learns of it then and not when following ends.
  using ErrorListener = std::function<void(const FileError&)>;
  ArchiveImport(MissionArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ArchiveImport() override;
  ArchiveImport(const ArchiveImport&) = delete;
  ArchiveImport& operator=(const ArchiveImport&) = delete;

  void Started(const BytePath& log) override;
  void LineHead(std::string_view head, bool frameLine) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override;
  void LogBytes(std::string_view bytes) override;

  // The run's log was read whole and its outputs written (`readWhole`) or
  // not: its frames go in together, or none of them does. Frames of a
  // followed log heard since go in either way.
  void RunEnded(bool readWhole);
  // Commits the batch of a followed log's frames once it is a second old.
  void CommitDue();

  // The counts of the last run (what its log row holds).
  const ImportCounts& Counts() const { return counts_; }
  // Every frame heard, over all runs (a followed log replaced by new ones).
  ImportCounts TotalCounts() const;
  // The first error met, "ARCHIVE: reason"; after it the import stops and
  // what it had begun is rolled back.
  const FileResult& Error() const { return error_; }

 private:
  struct Statements;

  void Begin();
  void Commit();
  void Rollback();
  void Fail(const std::string& why);
  void OpenLogRow();
  void WriteLogRow();
  // The log's identity: which stored logs may be this one, looked up once
  // its head is read; and, before the run commits, which one it is.
  void LookUpCandidates();
  void SettleLogRow();
  void ImportFrame(const FrameRecord& frame, std::int64_t lineNumber);
  // The merge's own steps (archive_merge.cpp).
  void AttachSource();
  std::optional<std::string> SourceTime(std::int64_t busTime);  // of the frame in hex_
  void CopySourceLogs();
  void Detach();

  MissionArchive& archive_;
  ImportSource source_;
  ErrorListener failed_;
  std::unique_ptr<Statements> statements_;
  // A merge's: the receive time the other archive holds for a frame.
  std::unique_ptr<SqliteStatement> sourceTime_;
  ImportCounts counts_;
  FileResult error_;
  ReceiveClock clock_;
  std::optional<UtcSeconds> frameTime_;  // of the frame line whose head came last
  std::int64_t lineNumber_ = 0;          // lines of the log so far
  std::int64_t logId_ = 0;
  std::int64_t newFramesBefore_ = 0;  // logs.new_frames of a log imported before
  LogIdentityReader identity_;        // of the run's bytes
  struct Candidate {
    std::int64_t Id = 0;
    LogIdentity Stored;
  };
  std::vector<Candidate> candidates_;
  std::optional<std::int64_t> legacyMatch_;  // a version-1 row of the same path and station
  bool candidatesLookedUp_ = false;
  // The run's receptions are kept aside too (temp.run_receptions) while
  // the log may turn out to be one the archive holds.
  bool keepingReceptions_ = false;
  std::int64_t lastFrameBefore_ = 0;  // a merge's: frames above it came with it
  bool inRun_ = false;
  bool runEndedBefore_ = false;  // later runs are a followed log's, read again
  // Open from Begin to Commit or Rollback (or the object's end, which rolls back).
  std::optional<SqliteTransaction> transaction_;
  bool batchOpen_ = false;  // the transaction holds a followed log's frames
  std::chrono::steady_clock::time_point batchBegun_;
  ImportCounts runsBefore_;  // counts of the runs before the last
  bool attached_ = false;
  bool lastFrameCut_ = false;
  std::string hex_;       // reused for every frame
  std::string timeText_;  // reused for every frame
};

}  // namespace kestrovan
