#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decoder/file_path.h"
#include "decoder/log_decoder.h"

namespace kestrovan {

// Which file a path named when it was looked at: a log replaced by a new one
// of the same name (a rotation, a new pass written over it) has another.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A logger may write a line in pieces; a last line without line end that has
// not grown for this long is taken as it stands.
inline constexpr std::chrono::milliseconds kHalfLineWait{2000};

// Keeps up with a log that grows while a pass is received. Each Poll looks
// at the file once (no handle stays open between looks) and decodes the
// frame lines appended since, numbered on from the frames before, through
// the same loop as a whole run. A last line without its line end waits for
// it, or until it has not grown for kHalfLineWait; a frame decoded from such
// a line is decoded again (FrameReplaced) once the whole line is there.
class LogFollower {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Event {
    Nothing,   // no new frame line
    Appended,  // new frames (or a frame made whole) went to the observers
    Replaced,  // the log was replaced or has shrunk: run it again from the start
    Vanished,  // the log is gone; following waits for it
    Returned,  // the log is back as it was and following goes on
  };
  struct PollResult {
    Event What = Event::Nothing;
    std::uint64_t NewFrameLines = 0;
    std::uint64_t ReplacedFrame = 0;  // a frame decoded again from its whole line, or 0
    // Reading the log failed. Said once, at the first look that fails; every
    // look tries again from where reading stopped.
    FileResult Error;
    // The log can be read again after an Error: following resumes.
    bool Resumed = false;
  };

  // Follows `path` after a run that read it (with `run`'s counts), the file
  // having had `identity` then. `maxFrames` caps the frames as the run did.
  LogFollower(BytePath path, FileIdentity identity, const DecodeResult& run,
              std::uint64_t maxFrames, Clock::time_point now);

  PollResult Poll(Clock::time_point now, std::span<DecodeObserver* const> observers);
  // Following ends: whatever is new is decoded, a last line without line end
  // included, as a run of the log as it stands would decode it.
  PollResult Finish(std::span<DecodeObserver* const> observers);

  const BytePath& Path() const { return path_; }
  // What the run and every look since counted, as one run of the log as it
  // stands would count it.
  const LogCounts& Counts() const { return counts_; }
  // Every frame line of the log so far, decoded or counted beyond the cap.
  std::uint64_t FrameLines() const { return counts_.FrameLines; }
  std::uint64_t FramesLeftOut() const { return counts_.FramesLeftOut; }

 private:
  // The bytes already read, in part: the log's first bytes and the last ones
  // read, a line still without its line end included. A log written over in place (a copy
  // over it, a logger that truncates and writes again, a copytruncate that
  // leaves a hole of NUL bytes) keeps its identity and may grow, but not
  // these bytes.
  struct Fingerprint {
    std::string Head;
    std::string Tail;  // the last bytes read, a last line without line end included
  };

  // Reads the fingerprint of the log open at `fd` as far as `end`; false
  // when reading fails.
  static bool ReadFingerprint(int fd, std::uint64_t end, Fingerprint& into);
  PollResult ReadNewLines(int fd, std::span<DecodeObserver* const> observers, bool takeHalfLine);
  // Notes a failed look: the first of a series is told, the rest are not.
  void Failed(PollResult& result, FileError error);

  BytePath path_;
  FileIdentity identity_;
  std::uint64_t maxFrames_;
  std::uint64_t completeBytes_;  // the log's whole lines end here
  LogCounts counts_;
  // The frame decoded from the last line while it had no line end, or 0.
  std::uint64_t halfLineFrame_ = 0;
  bool halfLineTruncated_ = false;  // that line was cut at the length limit
  // The last line as it stands now was taken already, whole or not.
  bool halfLineTaken_ = false;
  // The log grew and what it gained is not read yet (a read failed).
  bool unread_ = false;
  std::uint64_t lastSize_ = 0;
  Clock::time_point lastGrowth_;
  bool vanished_ = false;
  bool failing_ = false;
  // The look in progress failed, whether that was told or not.
  bool lookFailed_ = false;
  std::optional<Fingerprint> fingerprint_;
};

// The identity of the file at `path` now, or nothing when it cannot be seen.
std::optional<FileIdentity> IdentityOf(const BytePath& path);

}  // namespace kestrovan
