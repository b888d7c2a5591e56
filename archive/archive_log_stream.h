#pragma once

#include <memory>
#include <optional>

#include "archive/frame_id_set.h"
#include "archive/frame_line_stream.h"
#include "archive/mission_archive.h"

namespace kestrovan {

// An archive read as a log: one line "kestrovan.org " + hex digits per frame,
// in archive order, within a time range. The decode loop reads it like any
// log, so its report and CSV are those of a log holding those lines. Rows
// are fetched as the reader asks for them: memory stays small for any size.
class ArchiveLogStream final : public FrameLineStream {
 public:
  // WithReceipts also reads each frame's receive time and stations, for
  // FrameReceipts (it costs a look at the frame's receptions).
  enum class Receipts { Skip, WithReceipts };
  // Reads from `archive`, which must stay open while the stream is read.
  // With `only`, which must outlive the stream, the frames it holds alone
  // (a view of some stations' frames): the log then holds those lines.
  ArchiveLogStream(MissionArchive& archive, const TimeRange& range,
                   Receipts receipts = Receipts::Skip, const FrameIdSet* only = nullptr);
  ~ArchiveLogStream() override;

 private:
  void FetchLines() override;

  MissionArchive& archive_;
  // One read for the whole pass: the frames are those of one moment.
  std::optional<SqliteReadSnapshot> snapshot_;
  std::unique_ptr<SqliteStatement> select_;
  bool withReceipts_;
  const FrameIdSet* only_;
};

}  // namespace kestrovan
