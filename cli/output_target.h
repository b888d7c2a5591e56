#pragma once

#include <cstdint>
#include <string_view>

#include "decoder/file_path.h"

namespace kestrovan {

class StopSignals;

// Where one output of the batch decoder goes, and how its bytes get there.
// A run that is not following writes a file beside the target and renames it
// over the target only when the run succeeds, so a failed or interrupted run
// leaves the previous output as it was; a followed log's outputs are written
// in place, so they can be read as they grow. A FIFO or a device is written
// directly; standard output is a stream.
class OutputTarget {
 public:
  OutputTarget() = default;
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;
  ~OutputTarget();

  // `path` "-" is `standardOut`. `stop` ends a write that waits for a
  // stalled reader (it may be null).
  FileResult Open(const BytePath& path, int standardOut, bool inPlace, StopSignals* stop);

  // Writes everything; false on a failure (Error) or when a stop signal came
  // while the reader was not reading (Interrupted).
  bool Write(std::string_view data);
  const FileResult& Error() const { return error_; }
  bool Interrupted() const { return interrupted_; }

  // A regular file this run writes from its start: it can be cut back.
  bool Rewindable() const { return rewindable_; }
  std::uint64_t Size() const { return size_; }
  // Cuts the file back to `size` bytes and writes on from there.
  bool TruncateTo(std::uint64_t size);

  // The run succeeded: the written file takes the target's place.
  FileResult Commit();
  // The run failed: a file written beside the target is removed.
  void Abandon();
  // A file of the run's own was removed and the target, which existed, kept.
  bool KeptPrevious() const { return keptPrevious_; }

  int Fd() const { return fd_; }
  // The output is a pipe or a socket: its reader may go away.
  bool IsPipe() const { return pipe_; }

 private:
  void Fail(int error);

  BytePath path_;       // as the user named it
  BytePath target_;     // where the bytes end up, links followed
  BytePath temporary_;  // the file beside the target, or empty
  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
  bool pipe_ = false;
  bool rewindable_ = false;
  bool existed_ = false;
  bool keptPrevious_ = false;
  bool interrupted_ = false;
  std::uint64_t size_ = 0;
  StopSignals* stop_ = nullptr;
  FileResult error_;
};

}  // namespace kestrovan
