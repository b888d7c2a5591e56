#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/import_writer.h"
#include "archive/mission_archive.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// Adds the whole frames of a text log's decode run to an archive file, as
// ArchiveWriter promises: the file's steps of ImportWriter (log_import.cpp).
// A batch of a followed log's frames is committed, and so synced to disk,
// about once a second, not at every frame. Another archive file is merged
// by ArchiveMerge.
class ArchiveImport final : public ImportWriter {
 public:
  ArchiveImport(MissionArchive& archive, ImportSource source, ErrorListener failed = {});
  ~ArchiveImport() override;
  ArchiveImport(const ArchiveImport&) = delete;
  ArchiveImport& operator=(const ArchiveImport&) = delete;

 private:
  struct Statements;

  bool InTransaction() const override { return transaction_.has_value(); }
  void BeginRun() override;
  void BeginTransaction() override;
  // Which stored logs may be this one, looked up once its head is read.
  void LookUpCandidates() override;
  void AddFrame(const FrameRecord& frame) override;
  void KeepLogRow() override { WriteLogRow(); }
  void Commit() override;
  void Rollback() override;

  void OpenLogRow();
  void WriteLogRow();
  // Before the run commits: which stored log it is.
  void SettleLogRow();

  MissionArchive& archive_;
  std::unique_ptr<Statements> statements_;
  std::int64_t logId_ = 0;
  std::int64_t newFramesBefore_ = 0;         // logs.new_frames of a log imported before
  std::optional<std::int64_t> legacyMatch_;  // a version-1 row of the same path and station
  // The run's receptions are kept aside too (temp.run_receptions) while
  // the log may turn out to be one the archive holds.
  bool keepingReceptions_ = false;
  // Open from Begin to Commit or Rollback (or the object's end, which rolls back).
  std::optional<SqliteTransaction> transaction_;
  std::string hex_;       // reused for every frame
  std::string timeText_;  // reused for every frame
};

}  // namespace kestrovan
