#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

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
    FileResult Error;                 // reading the new lines failed; the next poll tries again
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
  // Every frame line of the log so far, decoded or counted beyond the cap.
  std::uint64_t FrameLines() const { return frameLines_; }
  std::uint64_t FramesLeftOut() const { return framesLeftOut_; }

 private:
  PollResult ReadNewLines(std::span<DecodeObserver* const> observers, bool takeHalfLine);

  BytePath path_;
  FileIdentity identity_;
  std::uint64_t maxFrames_;
  std::uint64_t completeBytes_;  // the log's whole lines end here
  std::uint64_t frameLines_;
  std::uint64_t framesLeftOut_;
  // The frame decoded from the last line while it had no line end, or 0.
  std::uint64_t halfLineFrame_ = 0;
  // The last line as it stands now was taken already, whole or not.
  bool halfLineTaken_ = false;
  std::uint64_t lastSize_ = 0;
  Clock::time_point lastGrowth_;
  bool vanished_ = false;
};

// The identity of the file at `path` now, or nothing when it cannot be seen.
std::optional<FileIdentity> IdentityOf(const BytePath& path);

}  // namespace kestrovan
