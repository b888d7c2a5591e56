#pragma once

#include <deque>
#include <optional>
#include <string_view>

#include "decoder/frame_receipt.h"
#include "decoder/utc_time.h"

namespace kestrovan {

// The receipts of the frame lines an archive read as a log (a file or a
// server) has handed over and the decode loop has not yet reached, in line
// order: FrameReceipts takes one per frame line.
class ReceiptQueue {
 public:
  // The receipt of the next frame line not yet taken (an empty receipt when
  // none is queued: a stream read without receipts).
  FrameReceipt TakeReceipt();

 protected:
  ReceiptQueue() = default;
  ~ReceiptQueue() = default;

  // Queues a frame's receipt: its receive time, and the stations of its
  // receptions one a line, earliest first (AddStation names each once).
  void QueueReceipt(std::optional<UtcSeconds> received, std::string_view stationLines);

 private:
  std::deque<FrameReceipt> receipts_;
};

}  // namespace kestrovan
