/*
 * Two streams look up listed frame ids one at a time and hand over at most kLinesPerFill lines per
 * fill. One uses a SQLite statement under a single read snapshot, and the other uses any
 * ArchiveReads' FrameWithId.
 */
#include "archive/frame_lines_by_id.h"

#include <string>
#include <utility>

#include "archive/archive_reads.h"

namespace kestrovan {

namespace {

// Lines handed over at a time, as a whole archive's stream hands them.
constexpr std::size_t kLinesPerFill = 1000;

std::string GoneText(std::int64_t id) {
  return "frame " + std::to_string(id) + " is no longer in the archive";
}

}  // namespace

ArchiveFramesById::ArchiveFramesById(MissionArchive& archive, std::vector<std::int64_t> ids)
    : ids_(std::move(ids)) {
  try {
    // The snapshot opens first so that every later Step sees the same state of the archive.
    snapshot_.emplace(archive.Database());
    select_ = std::make_unique<SqliteStatement>(archive.Database(),
                                                "SELECT frame_hex FROM frames WHERE id = ?");
  } catch (const SqliteError& e) {
    // Fail sets done, so underflow never calls FetchLines and a null select_ is never used.
    Fail(e.what());
  }
}

ArchiveFramesById::~ArchiveFramesById() {
  // The statement goes before the read it belongs to ends.
  select_.reset();
  snapshot_.reset();
}

void ArchiveFramesById::FetchLines() {
  try {
    for (std::size_t lines = 0; lines < kLinesPerFill; ++lines) {
      if (next_ == ids_.size()) {
        EndOfFrames();
        return;
      }
      const std::int64_t id = ids_[next_++];
      select_->Bind(1, id);
      // No row means the id has no frame, and the stream stops rather than skip it.
      if (!select_->Step()) {
        Fail(GoneText(id));
        return;
      }
      AddFrameLine(select_->Text(0));
      // Reset lets the next Bind run the statement again.
      select_->Reset();
    }
  } catch (const SqliteError& e) {
    Fail(e.what());
  }
}

FramesReadById::FramesReadById(ArchiveReads& reads, std::vector<std::int64_t> ids)
    : reads_(reads), ids_(std::move(ids)) {}

void FramesReadById::FetchLines() {
  for (std::size_t lines = 0; lines < kLinesPerFill; ++lines) {
    if (next_ == ids_.size()) {
      EndOfFrames();
      return;
    }
    const std::int64_t id = ids_[next_++];
    const ArchiveRead<std::optional<ArchivedFrame>> read = reads_.FrameWithId(id);
    // A read error ends the stream with the store's own reason.
    if (read.Error) {
      Fail(read.Error->Reason);
      return;
    }
    if (!read.Value) {
      Fail(GoneText(id));
      return;
    }
    AddFrameLine(read.Value->FrameHex);
  }
}

std::unique_ptr<FrameLineStream> ArchiveReads::FrameLinesOf(std::vector<std::int64_t> ids) {
  // The default for a store: one FrameWithId call per id, made through this object.
  return std::make_unique<FramesReadById>(*this, std::move(ids));
}

}  // namespace kestrovan
