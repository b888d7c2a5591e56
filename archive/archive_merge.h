#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_frame_rows.h"
#include "archive/import_writer.h"
#include "archive/mission_archive.h"

namespace kestrovan {

// Merges another archive file into an archive file, as ArchiveWriter
// promises: the other archive, read as a log of its frames in archive order
// (ImportSource::SourceArchive, within its Range), comes through the decode
// loop; each frame's receive time is the one the other archive holds, and
// its logs and receptions are copied at the end of the run, each log known
// by the rule of an import.
class ArchiveMerge final : public ImportWriter {
 public:
  ArchiveMerge(MissionArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ArchiveMerge() override;
  ArchiveMerge(const ArchiveMerge&) = delete;
  ArchiveMerge& operator=(const ArchiveMerge&) = delete;

 private:
  bool InTransaction() const override { return transaction_.has_value(); }
  void BeginRun() override;
  void BeginTransaction() override;
  // An archive read as a log has no identity of its own: its logs do.
  void LookUpCandidates() override {}
  void AddFrame(const FrameRecord& frame) override;
  void Commit() override;
  void KeepRun() override;
  void Rollback() override;
  void RunOver() override { Detach(); }

  void AttachSource();
  // The receive time the other archive holds for the frame in hex_.
  std::optional<std::string> SourceTime(std::int64_t busTime);
  void CopySourceLogs();
  void Detach();

  MissionArchive& archive_;
  std::unique_ptr<ArchiveFrameRows> frames_;
  std::unique_ptr<SqliteStatement> sourceTime_;
  // Open from BeginTransaction to Commit or Rollback (or the object's end).
  std::optional<SqliteTransaction> transaction_;
  std::int64_t lastFrameBefore_ = 0;  // frames above it came with the merge
  bool attached_ = false;
  std::string hex_;  // reused for every frame
};

}  // namespace kestrovan
