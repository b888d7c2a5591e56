#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/forwarded_reads.h"
#include "archive/frame_id_set.h"
#include "archive/held_archive.h"

namespace kestrovan {

// An archive as some stations saw it: the frames that at least one of the
// chosen stations received, in archive order, and no other. It answers the
// reads of a view (ColumnCache's) from the reads of the whole archive, so
// that the view's order, its columns and all that follows them (frame
// numbers, stepping, the chart) show the chosen frames without knowing of
// the choice. Frames and receptions are read as they are: a frame shown
// still names every station that received it.
//
// The chosen frames' order and columns are picked from the whole archive's,
// held in memory (HeldArchive): a view that already holds them (the window's
// view of every station) lends them, so that choosing stations reads no
// column again; without one, the filter holds them itself.
class StationFilterReads final : public ForwardedReads {
 public:
  // `all` (and `held`, made over `all`) must outlive this. `stations` as the
  // archive names them ("" for a station nobody named).
  StationFilterReads(ArchiveReads& all, std::vector<std::string> stations);
  StationFilterReads(ArchiveReads& all, std::vector<std::string> stations, HeldArchive& held);
  ~StationFilterReads() override;

  const std::vector<std::string>& Stations() const { return stations_; }
  // The frames shown, as the last LoadOrder found them.
  const FrameIdSet& Shown() const { return shown_; }

  // The whole archive held is brought up to date: whether it changed.
  ArchiveRead<bool> Changed() override { return held_.Refresh(); }
  // The whole order brought up to date, then the chosen stations' frames
  // (read again at each call: another station's import may give a frame to
  // a chosen one).
  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override;
  // The whole column held, the shown frames' values picked.
  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override;
  // The shown frames' lines, unless asked for fewer.
  std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet* only) override {
    return all_.FrameLines(only != nullptr ? only : &shown_);
  }

 private:
  class OwnHeld;

  std::vector<std::string> stations_;
  std::unique_ptr<OwnHeld> own_;  // when no view lends the whole archive
  HeldArchive& held_;
  FrameIdSet shown_;
  // Where each shown frame stands in the held order, as it was at
  // heldVersion_.
  std::vector<std::uint64_t> positions_;
  std::uint64_t heldVersion_ = 0;
};

}  // namespace kestrovan
