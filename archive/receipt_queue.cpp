/*
 * Holds frame receipts first in, first out: a reader queues one per frame line, and the decode
 * loop takes them in the same order.
 */
#include "archive/receipt_queue.h"

#include "archive/frame_receipts.h"

namespace kestrovan {

FrameReceipt ReceiptQueue::TakeReceipt() {
  // An empty queue gives a default receipt.
  if (receipts_.empty()) return {};
  FrameReceipt receipt = std::move(receipts_.front());
  receipts_.pop_front();
  return receipt;
}

void ReceiptQueue::QueueReceipt(std::optional<UtcSeconds> received, std::string_view stationLines) {
  FrameReceipt& receipt = receipts_.emplace_back();
  receipt.Received = received;
  // A trailing newline adds no empty station, because the loop stops once start reaches the end.
  for (std::size_t start = 0; start < stationLines.size();) {
    std::size_t end = stationLines.find('\n', start);
    if (end == std::string_view::npos) end = stationLines.size();
    AddStation(receipt.Stations, stationLines.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kestrovan
