#include "decoder/log_follower.h"

#include <sys/stat.h>

namespace kestrovan {

namespace {

struct FileLook {
  FileIdentity identity;
  std::uint64_t size = 0;
};

std::optional<FileLook> Look(const BytePath& path) {
  struct stat info {};
  if (stat(path.CStr(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileLook{
      {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
      static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const BytePath& path) {
  if (const auto look = Look(path)) return look->identity;
  return std::nullopt;
}

LogFollower::LogFollower(BytePath path, FileIdentity identity, const DecodeResult& run,
                         std::uint64_t maxFrames, Clock::time_point now)
    : path_(std::move(path)),
      identity_(identity),
      maxFrames_(maxFrames),
      completeBytes_(run.CompleteBytes),
      frameLines_(run.Counts.FrameLines),
      framesLeftOut_(run.Counts.FramesLeftOut),
      halfLineFrame_(run.EndsInPartialFrameLine ? run.Counts.FrameLines : 0),
      halfLineTaken_(run.EndsInPartialFrameLine),
      lastSize_(run.Counts.BytesRead),
      lastGrowth_(now) {}

LogFollower::PollResult LogFollower::Poll(Clock::time_point now,
                                          std::span<DecodeObserver* const> observers) {
  const std::optional<FileLook> look = Look(path_);
  if (!look) {
    if (vanished_) return {};
    vanished_ = true;
    return {Event::Vanished, 0, 0, std::nullopt};
  }
  // Another file under the name, or less than was read: a new log.
  if (look->identity != identity_ || look->size < lastSize_)
    return {Event::Replaced, 0, 0, std::nullopt};

  const bool returned = vanished_;
  vanished_ = false;
  PollResult result;
  if (look->size > lastSize_) {
    lastSize_ = look->size;
    lastGrowth_ = now;
    halfLineTaken_ = false;
    result = ReadNewLines(observers, false);
  } else if (!halfLineTaken_ && look->size > completeBytes_ && now - lastGrowth_ >= kHalfLineWait) {
    // A last line that stopped growing without its line end: take it as it is.
    halfLineTaken_ = true;
    result = ReadNewLines(observers, true);
  }
  if (returned && result.What == Event::Nothing) result.What = Event::Returned;
  return result;
}

LogFollower::PollResult LogFollower::Finish(std::span<DecodeObserver* const> observers) {
  const std::optional<FileLook> look = Look(path_);
  if (!look || look->identity != identity_ || look->size < lastSize_) return {};
  if (look->size == lastSize_ && halfLineTaken_) return {};
  lastSize_ = look->size;
  halfLineTaken_ = true;
  return ReadNewLines(observers, true);
}

LogFollower::PollResult LogFollower::ReadNewLines(std::span<DecodeObserver* const> observers,
                                                  bool takeHalfLine) {
  PollResult result;
  LogInput log;
  if (FileResult error = log.Open(path_)) {
    result.Error = std::move(error);
    return result;
  }
  log.Stream().seekg(static_cast<std::streamoff>(completeBytes_));

  // Reading starts at the first line that is not whole yet; a frame decoded
  // from it before is decoded again in its place.
  DecodeOptions options;
  options.MaxFrames = maxFrames_;
  options.HoldUnterminatedLine = !takeHalfLine;
  options.FirstNumber = halfLineFrame_ != 0 ? halfLineFrame_ : frameLines_ + 1;
  options.ReplacedNumber = halfLineFrame_;
  const DecodeResult read = DecodeFrameLines(log, observers, options);
  if (read.Error) {
    result.Error = read.Error;
    return result;
  }

  const bool reread = halfLineFrame_ != 0 && read.Counts.FrameLines > 0;
  result.NewFrameLines = read.Counts.FrameLines - (reread ? 1 : 0);
  if (reread) result.ReplacedFrame = halfLineFrame_;
  frameLines_ += result.NewFrameLines;
  framesLeftOut_ += read.Counts.FramesLeftOut - (reread && halfLineFrame_ > maxFrames_ ? 1 : 0);
  completeBytes_ += read.CompleteBytes;
  if (read.Counts.FrameLines > 0) {
    halfLineFrame_ = read.EndsInPartialFrameLine ? frameLines_ : 0;
    result.What = Event::Appended;
  }
  return result;
}

}  // namespace kestrovan
