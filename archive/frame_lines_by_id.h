#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "archive/frame_line_stream.h"
#include "archive/mission_archive.h"

namespace kestrovan {

class ArchiveReads;

// Frames of an archive picked by id, in the order given, as a log's lines
// ("kestrovan.org " + hex digits; no receipts): each is found through the
// frames' key, so a few frames deep in a large archive (those appended since
// the order was last read) cost about themselves, not a pass over the others.
// A frame that is gone ends the stream with a Failure, so that nothing after
// it is taken for the frame it would replace.

// An archive file's frames, read in one snapshot; `archive` must stay open
// while the stream is read.
class ArchiveFramesById final : public FrameLineStream {
 public:
  ArchiveFramesById(MissionArchive& archive, std::vector<std::int64_t> ids);
  ~ArchiveFramesById() override;

 private:
  void FetchLines() override;

  std::vector<std::int64_t> ids_;
  std::size_t next_ = 0;
  std::optional<SqliteReadSnapshot> snapshot_;
  std::unique_ptr<SqliteStatement> select_;
};

// Any store's frames, one FrameWithId each (a store that can fetch many at
// once does better with its own stream); `reads` must outlive the stream.
class FramesReadById final : public FrameLineStream {
 public:
  FramesReadById(ArchiveReads& reads, std::vector<std::int64_t> ids);

 private:
  void FetchLines() override;

  ArchiveReads& reads_;
  std::vector<std::int64_t> ids_;
  std::size_t next_ = 0;
};

}  // namespace kestrovan
