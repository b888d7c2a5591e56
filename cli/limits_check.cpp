#include "cli/limits_check.h"

#include "report/limit_texts.h"

namespace kestrovan {

LimitsCheck::LimitsCheck(const LimitSet& limits, const FrameReceipts& receipts, std::FILE* err,
                         bool tellOpened, char decimalSeparator, std::function<bool()> runEnds)
    : tracker_(limits),
      receipts_(receipts),
      err_(err),
      tellOpened_(tellOpened),
      decimalSeparator_(decimalSeparator),
      runEnds_(std::move(runEnds)) {}

void LimitsCheck::Started(const BytePath&) {
  // A followed log that was replaced starts again: the episodes open at the
  // old log's end close with its last frame, and none runs on into the new
  // log.
  replaced_ = started_;
  if (replaced_) tracker_.Finish();
  ended_ = false;
  started_ = true;
}

void LimitsCheck::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  ended_ = false;
  replaced_ = false;
  tracker_.Feed(number, frame, receipts_.Current().Received);
  if (!tellOpened_) return;
  for (const int channel : tracker_.Opened()) {
    const std::string line = EpisodeOpenedText(
        number, channel, frame.Values[static_cast<std::size_t>(channel)],
        tracker_.Verdicts()[static_cast<std::size_t>(channel)], decimalSeparator_);
    std::fprintf(err_, "%s\n", line.c_str());
  }
  if (!tracker_.Opened().empty()) std::fflush(err_);
}

void LimitsCheck::Finished() {
  if (ended_ || !runEnds_()) return;
  ended_ = true;
  tracker_.Finish();
}

}  // namespace kestrovan
