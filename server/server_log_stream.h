#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

#include "archive/mission_archive.h"
#include "archive/receipt_queue.h"
#include "server/pg_connection.h"

namespace kestrovan {

// A server archive read as a log, as ArchiveLogStream reads a file: one
// line "kestrovan.org " + hex digits per frame, in archive order, within a
// time range, with each frame's receipt (its receive time and the stations
// of its receptions) for FrameReceipts. A server-side cursor hands over a
// thousand rows at a time, so memory stays small for any size; the whole
// pass reads one snapshot.
class ServerLogStream final : public std::streambuf, public ReceiptQueue {
 public:
  // Reads through `db`, which must stay open while the stream is read.
  ServerLogStream(PgConnection& db, const TimeRange& range);
  ~ServerLogStream() override;

  std::uint64_t FramesRead() const { return frames_; }
  // Reading failed (the stream then ends early): why.
  const std::string& Failure() const { return failure_; }

 protected:
  int_type underflow() override;

 private:
  PgConnection& db_;
  std::string buffer_;
  std::uint64_t frames_ = 0;
  bool done_ = false;
  std::string failure_;
};

}  // namespace kestrovan
