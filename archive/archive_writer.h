#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "archive/archive_types.h"
#include "decoder/file_path.h"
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
  // Or an archive file, read as a log of its frames in archive order: its
  // logs and receptions (within `Range`) come along with the frames.
  std::optional<BytePath> SourceArchive;
  TimeRange Range;
};

// Adds a decode run's frames to an archive, whatever store keeps it: one
// more listener of the decode loop, beside the report and the CSV. Every
// store keeps the same promises:
// - A run (Started..Finished) is one transaction, made lasting by
//   RunEnded(true) once the caller knows the log was read to its end and
//   the run's outputs were written: an import that fails, is interrupted or
//   is killed leaves the archive as it was.
// - Frames heard outside a run (a followed log's new lines) go in in
//   batches, a transaction that CommitDue commits once it is
//   kFollowedBatchLength old; a run after the first (a followed log read
//   again from its start) is kept at its Finished.
// - The first error is told at once ("ARCHIVE: reason"); after it the
//   writer stops and what it had begun is rolled back.
class ArchiveWriter : public DecodeObserver {
 public:
  // Hears the first error at once, so that a user following a log learns of
  // it then and not when following ends.
  using ErrorListener = std::function<void(const FileError&)>;

  // The run's log was read whole and its outputs written (`readWhole`) or
  // not: its frames go in together, or none of them does. Frames of a
  // followed log heard since go in either way.
  virtual void RunEnded(bool readWhole) = 0;
  // Commits the batch of a followed log's frames once it is old enough.
  virtual void CommitDue() = 0;
  // Every frame heard, over all runs (a followed log replaced by new ones).
  virtual ImportCounts TotalCounts() const = 0;
  const FileResult& Error() const { return error_; }

 protected:
  explicit ArchiveWriter(ErrorListener failed) : failed_(std::move(failed)) {}
  // Keeps the first error and tells it; later ones follow from it.
  void NoteError(const BytePath& archive, const std::string& why) {
    if (error_) return;
    error_ = FileError{archive, why};
    if (failed_) failed_(*error_);
  }

 private:
  ErrorListener failed_;
  FileResult error_;
};

// A followed log's frames are committed, and so made lasting, this often:
// a file is synced about once a second, not at every frame.
inline constexpr std::chrono::seconds kFollowedBatchLength{1};

// The age of a batch of a followed log's frames.
class FollowedBatch {
 public:
  void Begin() { begun_ = std::chrono::steady_clock::now(); }
  bool Due() const { return std::chrono::steady_clock::now() - begun_ >= kFollowedBatchLength; }

 private:
  std::chrono::steady_clock::time_point begun_;
};

}  // namespace kestrovan
