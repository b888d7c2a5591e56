#pragma once

#include <chrono>

#include "archive/archive_reads.h"
#include "archive/mission_archive.h"

namespace kestrovan {

// The reads of an archive file, opened read-only and never changed. A read
// that finds the archive busy gives up after a short wait (the reader looks
// again later) rather than holding its caller while another program writes.
class ArchiveFileReads final : public ArchiveReads {
 public:
  ArchiveFileReads() = default;
  ArchiveFileReads(const ArchiveFileReads&) = delete;
  ArchiveFileReads& operator=(const ArchiveFileReads&) = delete;

  // Opens `path`, or says why it is no archive ("PATH: reason"). A busy
  // archive is waited for `busyWait` at most, at the open and at each read.
  FileResult Open(const BytePath& path, std::chrono::milliseconds busyWait);

  const BytePath& Path() const override { return archive_.Path(); }

  ArchiveRead<bool> Changed() override;
  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override;
  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override;
  ArchiveRead<std::vector<double>> ValuesOf(int column, std::span<const std::int64_t> ids) override;
  ArchiveRead<std::optional<ArchivedFrame>> FrameWithId(std::int64_t id) override;
  ArchiveRead<std::vector<ArchivedReception>> ReceptionsOf(std::int64_t id) override;
  ArchiveRead<std::uint64_t> LogCount() override;
  ArchiveRead<Receptions> AllReceptions() override;
  std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet* only) override;
  std::unique_ptr<FrameLineStream> FrameLinesOf(std::vector<std::int64_t> ids) override;
  ArchiveRead<std::vector<std::int64_t>> FramesReceivedBy(
      const std::vector<std::string>& stations) override;

 private:
  MissionArchive archive_;
};

}  // namespace kestrovan
