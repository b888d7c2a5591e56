#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/frame_receipts.h"
#include "archive/mission_archive.h"
#include "decoder/log_decoder.h"
#include "passes/pass_table.h"

namespace kestrovan {

// Every reception of an archive's frames received within `range` (all of
// them for an unlimited range), each station once however many logs it
// imported: what MakePasses makes passes of. A frame is known by its id.
// Throws SqliteError.
Receptions ReadReceptions(MissionArchive& archive, const TimeRange& range);

// Every frame of `archive` received within `range`, decoded, with its id
// (what Reception::Frame names), in archive order: the frames and the order
// of the archive read as a log, so that episodes of values beyond their
// limits count here as they do there. Throws SqliteError.
void ReadFramesInArchiveOrder(
    MissionArchive& archive, const TimeRange& range,
    const std::function<void(std::uint32_t id, const FrameRecord& frame)>& each);

// Gathers the receptions of a text log as the decode loop hands its frames
// over: one station (the one given, or none), each frame line a frame of its
// own, received when FrameReceipts says. Listens after `receipts`.
class ReceptionCollector final : public DecodeObserver {
 public:
  ReceptionCollector(const FrameReceipts& receipts, std::optional<std::string> station);

  const Receptions& Collected() const { return receptions_; }

  void Started(const BytePath&) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override {}

 private:
  Reception Of(std::uint64_t number, const FrameRecord& frame) const;

  const FrameReceipts& receipts_;
  Receptions receptions_;
};

}  // namespace kestrovan
