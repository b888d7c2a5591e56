/*
 * Builds each frame's receipt (time and stations) for the decode loop, either from a text log's
 * lines through ReceiveClock or by taking one queued receipt per frame line. The receipts of the
 * first `keep` frame numbers are copied into kept_.
 */
#include "archive/frame_receipts.h"

#include "archive/receipt_queue.h"

namespace kestrovan {

void AddStation(std::string& stations, std::string_view station) {
  if (station.empty()) return;
  // Walks the ';'-separated names. For example, "A;B" with "B": segment [0,1) is "A", then [2,3)
  // is "B" and matches, so nothing is added. Empty segments are skipped.
  for (std::size_t start = 0; start <= stations.size();) {
    std::size_t end = stations.find(';', start);
    if (end == std::string::npos) end = stations.size();
    if (end > start && std::string_view(stations).substr(start, end - start) == station) return;
    start = end + 1;
  }
  if (!stations.empty()) stations += ';';
  stations += station;
}

FrameReceipt ReceiptOf(std::optional<UtcSeconds> received,
                       const std::vector<ArchivedReception>& receptions) {
  FrameReceipt receipt;
  receipt.Received = received;
  for (const ArchivedReception& r : receptions) {
    if (r.Station) AddStation(receipt.Stations, *r.Station);
  }
  return receipt;
}

FrameReceipts::FrameReceipts(std::optional<std::string> station, std::uint64_t keep)
    : station_(station.value_or("")), keep_(keep) {
  current_.Stations = station_;
}

FrameReceipts::FrameReceipts(ReceiptQueue& stream) : stream_(&stream) {}

const FrameReceipt& FrameReceipts::Kept(std::uint64_t number) const {
  static const FrameReceipt kNone;
  // A number outside 1..size, 0 included, gives one shared empty receipt.
  return number >= 1 && number <= kept_.size() ? kept_[number - 1] : kNone;
}

void FrameReceipts::Started(const BytePath&) {
  clock_ = ReceiveClock();
  current_ = FrameReceipt();
  // A text log's frames all name its one station: set once, not per line.
  if (stream_ == nullptr) current_.Stations = station_;
  kept_.clear();
}

void FrameReceipts::LineHead(std::string_view head, bool frameLine) {
  if (stream_ != nullptr) {
    // Every line of the stream is a frame line, handed over in order.
    if (frameLine) current_ = stream_->TakeReceipt();
    return;
  }
  if (!frameLine) {
    clock_.OtherLine(head);
    return;
  }
  current_.Received = clock_.FrameLine(head);
}

void FrameReceipts::FrameDecoded(std::uint64_t number, const FrameRecord&) {
  Keep(number);
}

void FrameReceipts::FrameReplaced(std::uint64_t number, const FrameRecord&) {
  Keep(number);
}

void FrameReceipts::Keep(std::uint64_t number) {
  if (number == 0 || number > keep_) return;
  // Growing to `number` leaves empty receipts at lower numbers that were not kept yet.
  if (kept_.size() < number) kept_.resize(number);
  kept_[number - 1] = current_;
}

}  // namespace kestrovan
