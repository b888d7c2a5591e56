#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"
#include "decoder/frame_receipt.h"
#include "decoder/log_decoder.h"
#include "decoder/receive_time.h"

namespace kestrovan {

class ReceiptQueue;

// Adds `station` to a receipt's stations ("DL1ABC;G4XYZ") unless it is
// there already: a station that received a frame twice (two overlapping
// logs) is named once, where it first received it.
void AddStation(std::string& stations, std::string_view station);

// A frame's receipt from the archive's receptions of it, earliest first.
FrameReceipt ReceiptOf(std::optional<UtcSeconds> received,
                       const std::vector<ArchivedReception>& receptions);

// Tells, for each frame the decode loop hands over, when and by which
// stations it was received: one more listener of the loop, listed BEFORE
// the listeners that read Current() in their FrameDecoded (the loop hands
// each frame's line head and then the frame to one listener after the other).
// - A text log: each frame's time from its line and the lines above it
//   (ReceiveClock, the rule the archive import follows); its station is the
//   one given for the log, if any.
// - An archive read as a log (ArchiveLogStream made WithReceipts, or a
//   ServerLogStream): each frame's time and stations as the archive holds them.
class FrameReceipts final : public DecodeObserver {
 public:
  // A text log received by `station` (none: no station is known). The
  // receipts of frames 1..`keep` are kept for Kept() (the window's frames).
  explicit FrameReceipts(std::optional<std::string> station = std::nullopt, std::uint64_t keep = 0);
  // An archive read as a log (a file's ArchiveLogStream, a server's
  // ServerLogStream); `stream` must outlive the run.
  explicit FrameReceipts(ReceiptQueue& stream);

  // The receipt of the frame being handed over (of the last one after it).
  const FrameReceipt& Current() const { return current_; }
  // The receipt of kept frame `number` (1-based); an empty receipt for a
  // frame not kept.
  const FrameReceipt& Kept(std::uint64_t number) const;
  // Frames 1..n kept so far.
  const std::vector<FrameReceipt>& KeptReceipts() const { return kept_; }

  void Started(const BytePath&) override;
  void LineHead(std::string_view head, bool frameLine) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override {}

 private:
  void Keep(std::uint64_t number);

  ReceiptQueue* stream_ = nullptr;
  std::string station_;
  std::uint64_t keep_ = 0;
  ReceiveClock clock_;
  FrameReceipt current_;
  std::vector<FrameReceipt> kept_;
};

}  // namespace kestrovan
