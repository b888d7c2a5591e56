#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

#include "archive/mission_archive.h"
#include "archive/receipt_queue.h"
#include "decoder/frame_receipt.h"

namespace kestrovan {

// An archive read as a log: one line "kestrovan.org " + hex digits per frame,
// in archive order, within a time range. The decode loop reads it like any
// log, so its report and CSV are those of a log holding those lines. Rows
// are fetched as the reader asks for them: memory stays small for any size.
class ArchiveLogStream final : public std::streambuf, public ReceiptQueue {
 public:
  // WithReceipts also reads each frame's receive time and stations, for
  // FrameReceipts (it costs a look at the frame's receptions).
  enum class Receipts { Skip, WithReceipts };
  // Reads from `archive`, which must stay open while the stream is read.
  ArchiveLogStream(MissionArchive& archive, const TimeRange& range,
                   Receipts receipts = Receipts::Skip);
  ~ArchiveLogStream() override;

  std::uint64_t FramesRead() const { return frames_; }
  // Reading the archive failed (the stream then ends early): why.
  const std::string& Failure() const { return failure_; }

 protected:
  int_type underflow() override;

 private:
  MissionArchive& archive_;
  // One read for the whole pass: the frames are those of one moment.
  std::optional<SqliteReadSnapshot> snapshot_;
  std::unique_ptr<SqliteStatement> select_;
  bool withReceipts_;
  std::string buffer_;
  std::uint64_t frames_ = 0;
  bool done_ = false;
  std::string failure_;
};

}  // namespace kestrovan
