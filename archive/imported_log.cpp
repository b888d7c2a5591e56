/*
 * Tracks one import run's log side: line numbers, frame receive times, cut-frame counts, the
 * streamed identity and the stored logs it may match. StartRun resets all of it but carries the
 * earlier runs' counts forward.
 */
#include "archive/imported_log.h"

namespace kestrovan {

void ImportedLog::StartRun() {
  // Must come before counts_ is cleared, or this run's counts would be lost from the totals.
  runsBefore_ = TotalCounts();
  counts_ = {};
  clock_ = {};
  frameTime_.reset();
  lineNumber_ = 0;
  lastFrameCut_ = false;
  identity_ = {};
  candidates_.clear();
  candidatesLookedUp_ = false;
}

void ImportedLog::LineHead(std::string_view head, bool frameLine) {
  // A frame line only sets the time here; TakeFrame numbers it, so each line is counted once.
  if (frameLine) {
    frameTime_ = clock_.FrameLine(head);
  } else {
    ++lineNumber_;
    clock_.OtherLine(head);
  }
}

bool ImportedLog::TakeFrame(const FrameRecord& frame) {
  ++lineNumber_;
  ++counts_.FrameLines;
  lastFrameCut_ = !CheckFrameText(frame.FrameText).Whole();
  if (lastFrameCut_) ++counts_.CutFrames;
  return !lastFrameCut_;
}

bool ImportedLog::TakeWholeAgain(const FrameRecord& frame) {
  // Only the last frame, and only if it was cut, can be made whole, and only once, since the flag
  // is then cleared.
  if (!lastFrameCut_ || !CheckFrameText(frame.FrameText).Whole()) return false;
  lastFrameCut_ = false;
  --counts_.CutFrames;
  return true;
}

ImportCounts ImportedLog::TotalCounts() const {
  return {runsBefore_.FrameLines + counts_.FrameLines, runsBefore_.NewFrames + counts_.NewFrames,
          runsBefore_.CutFrames + counts_.CutFrames, runsBefore_.WithoutTime + counts_.WithoutTime};
}

void ImportedLog::AddCandidate(std::int64_t id, LogIdentity stored) {
  // Its hash at its own length is taken as the reading passes it.
  identity_.WatchPrefix(stored.Bytes);
  candidates_.push_back({id, std::move(stored)});
}

std::optional<std::int64_t> ImportedLog::Match() const {
  std::optional<std::int64_t> match;
  std::uint64_t matchBytes = 0;
  for (const Candidate& c : candidates_) {
    // Of the matching candidates the longest wins; for example, stored lengths 4096 and 9000 that
    // both match give the 9000-byte log.
    if (IsBeginningOf(c.Stored, identity_) && (!match || c.Stored.Bytes > matchBytes)) {
      match = c.Id;
      matchBytes = c.Stored.Bytes;
    }
  }
  return match;
}

void ArchivedHex(const FrameRecord& frame, std::string& hex) {
  hex.assign(frame.FrameText, kFrameMarker.size(), kFrameHexDigits);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace kestrovan
