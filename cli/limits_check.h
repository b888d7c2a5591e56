#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include "archive/frame_receipts.h"
#include "decoder/log_decoder.h"
#include "limits/episodes.h"
#include "limits/limit_set.h"

namespace kestrovan {

// Checks every decoded frame against the limits, as a listener of the decode
// run that comes before the outputs: the CSV asks it for the frame's limits
// column, the violations output for the episodes the frame closed.
class LimitsCheck final : public DecodeObserver {
 public:
  // `receipts` tells each frame's receive time: it hears the frame first.
  // `tellOpened`: say each episode on `err` as it opens (a followed log).
  // `runEnds`: asked at Finished, whether the run ends there (a followed
  // log hears Finished after its first pass too); episodes still open are
  // closed then.
  LimitsCheck(const LimitSet& limits, const FrameReceipts& receipts, std::FILE* err,
              bool tellOpened, char decimalSeparator, std::function<bool()> runEnds);

  void Started(const BytePath&) override;
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override;
  void Finished() override;
  bool ReadsLineHeads() const override { return false; }  // the receipts tell the time

  const EpisodeTracker& Tracker() const { return tracker_; }
  // The episodes the last frame closed.
  std::span<const Episode> Closed() const {
    return ended_ ? std::span<const Episode>() : tracker_.Closed();
  }
  // The episodes a replaced log's end closed, when the next log starts.
  std::span<const Episode> ClosedAtReplacement() const {
    return replaced_ ? tracker_.Closed() : std::span<const Episode>();
  }
  // The episodes the run's end closed, once it has ended.
  std::span<const Episode> ClosedAtEnd() const {
    return ended_ ? tracker_.Closed() : std::span<const Episode>();
  }

 private:
  EpisodeTracker tracker_;
  const FrameReceipts& receipts_;
  std::FILE* err_;
  bool tellOpened_;
  char decimalSeparator_;
  std::function<bool()> runEnds_;
  bool started_ = false;
  bool ended_ = false;
  bool replaced_ = false;
};

}  // namespace kestrovan
