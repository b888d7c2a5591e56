#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/log_identity.h"
#include "decoder/frame.h"
#include "decoder/receive_time.h"

namespace kestrovan {

// The log side of an import, the same whatever store it goes to: each
// line's number, each frame's receive time (ReceiveClock), which frames are
// cut, the counts, the log's identity as its bytes pass, and which stored
// log it is. The store asks for its candidates when the head is read and
// hands them over with AddCandidate.
class ImportedLog {
 public:
  // A run begins: the log read from its start. The counts of the runs
  // before add up in TotalCounts.
  void StartRun();

  void LineHead(std::string_view head, bool frameLine);
  // A frame line: numbered and counted. True when it is whole (a cut one is
  // left out of the archive).
  bool TakeFrame(const FrameRecord& frame);
  // The last frame line again, from its whole line: true when it was cut and
  // is whole now (then it goes in).
  bool TakeWholeAgain(const FrameRecord& frame);

  // The number of the line last read (1-based; a frame's line after TakeFrame).
  std::int64_t LineNumber() const { return lineNumber_; }
  // The receive time of the frame last taken, when its line or the lines
  // above it say one.
  const std::optional<UtcSeconds>& FrameTime() const { return frameTime_; }

  // The counts of this run, which the store adds its own to (NewFrames,
  // WithoutTime).
  ImportCounts& Counts() { return counts_; }
  const ImportCounts& Counts() const { return counts_; }
  ImportCounts TotalCounts() const;

  // The run's bytes: `headRead` is called once, the moment the log's head is
  // read, for the store to look up its candidates.
  template <class HeadRead>
  void AddBytes(std::string_view bytes, HeadRead headRead) {
    identity_.AddUntilHeadThen(bytes, headRead);
  }
  const LogIdentityReader& Identity() const { return identity_; }
  // The candidates were looked up (or are being looked up now).
  bool CandidatesLookedUp() const { return candidatesLookedUp_; }
  void LookingUpCandidates() { candidatesLookedUp_ = true; }
  // A stored log of the same station that may be this one.
  void AddCandidate(std::int64_t id, LogIdentity stored);
  bool HasCandidates() const { return !candidates_.empty(); }
  // The stored log this run's bytes are, grown or not: of the candidates
  // that are its beginning, the longest.
  std::optional<std::int64_t> Match() const;

 private:
  ImportCounts counts_;
  ImportCounts runsBefore_;  // counts of the runs before this one
  ReceiveClock clock_;
  std::optional<UtcSeconds> frameTime_;  // of the frame line whose head came last
  std::int64_t lineNumber_ = 0;
  bool lastFrameCut_ = false;
  LogIdentityReader identity_;
  struct Candidate {
    std::int64_t Id = 0;
    LogIdentity Stored;
  };
  std::vector<Candidate> candidates_;
  bool candidatesLookedUp_ = false;
};

// A frame's 50 hex digits as the archive keeps them, upper case, into `hex`.
void ArchivedHex(const FrameRecord& frame, std::string& hex);

}  // namespace kestrovan
