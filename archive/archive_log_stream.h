#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "archive/mission_archive.h"

namespace kestrovan {

// An archive read as a log: one line "kestrovan.org " + hex digits per frame,
// in archive order, within a time range. The decode loop reads it like any
// log, so its report and CSV are those of a log holding those lines. Rows
// are fetched as the reader asks for them: memory stays small for any size.
class ArchiveLogStream final : public std::streambuf {
 public:
  // Reads from `archive`, which must stay open while the stream is read.
  ArchiveLogStream(MissionArchive& archive, const TimeRange& range);
  ~ArchiveLogStream() override;

  std::uint64_t FramesRead() const { return frames_; }
  // Reading the archive failed (the stream then ends early): why.
  const std::string& Failure() const { return failure_; }

 protected:
  int_type underflow() override;

 private:
  MissionArchive& archive_;
  std::unique_ptr<SqliteStatement> select_;
  std::string buffer_;
  std::uint64_t frames_ = 0;
  bool done_ = false;
  std::string failure_;
};

}  // namespace kestrovan
