// Fuzz target: a script of what a logger, a log rotator and an operator do
// to a followed log (append pieces and lines, truncate, rewrite in place,
// copytruncate, replace, remove and bring back, let time pass), with the
// follower looking after every step. The invariant users care about: once
// the log has settled, the frames the follower handed out (with its
// replacements applied, and a fresh run after each replacement it reported)
// equal a fresh decode of the log as it ends, and so do the counts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "follow_script.h"

namespace {

using namespace kestrovan;
using fuzzing::FollowScript;
using fuzzing::Operation;

// Every frame the follower's listeners heard, by number, in the order
// the program's outputs would hold them.
class FrameCollector final : public DecodeObserver {
 public:
  explicit FrameCollector(const FollowScript& script) : script_(script) {}
  void Started(const BytePath&) override { frames_.clear(); }
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override {
    // Frames come once each and in order, or an output would skip or mix them.
    if (number != frames_.size() + 1) script_.Fail("frame numbers out of order");
    frames_.push_back(frame);
  }
  void FrameReplaced(std::uint64_t number, const FrameRecord& frame) override {
    if (number == 0 || number > frames_.size())
      script_.Fail("a frame replaced that was never handed out");
    frames_[number - 1] = frame;
  }
  void Finished() override {}
  const std::vector<FrameRecord>& Frames() const { return frames_; }

 private:
  const FollowScript& script_;
  std::vector<FrameRecord> frames_;
};

bool SameFrame(const FrameRecord& a, const FrameRecord& b) {
  return a.BusTime == b.BusTime && a.FrameText == b.FrameText &&
         std::memcmp(a.Values.data(), b.Values.data(), sizeof(a.Values[0]) * a.Values.size()) == 0;
}

// What a program following the log does: a run at the start and after each
// replacement the follower reports, then a look after every step.
class FollowingProgram {
 public:
  FollowingProgram(const FollowScript& script, BytePath path, std::uint64_t maxFrames)
      : path_(std::move(path)), maxFrames_(maxFrames), collector_(script) {}

  void Start(LogFollower::Clock::time_point now) {
    LogInput log;
    if (log.Open(path_)) {
      follower_.reset();  // nothing to follow until the log is there
      return;
    }
    const auto identity = IdentityOf(path_);
    DecodeOptions options;
    options.MaxFrames = maxFrames_;
    const DecodeResult run = DecodeLog(log, Listeners(), options);
    if (!identity || run.Error) {
      follower_.reset();
      return;
    }
    follower_.emplace(path_, *identity, run, maxFrames_, now);
  }

  void Look(LogFollower::Clock::time_point now) {
    if (!follower_) {
      Start(now);
      return;
    }
    const LogFollower::PollResult result = follower_->Poll(now, Listeners());
    if (result.What == LogFollower::Event::Replaced) Start(now);
  }

  const std::vector<FrameRecord>& Frames() const { return collector_.Frames(); }
  const LogFollower* Follower() const { return follower_ ? &*follower_ : nullptr; }

 private:
  std::span<DecodeObserver* const> Listeners() { return {&listener_, 1}; }

  BytePath path_;
  std::uint64_t maxFrames_;
  FrameCollector collector_;
  DecodeObserver* listener_ = &collector_;
  std::optional<LogFollower> follower_;
};

void CheckAgainstFreshDecode(const FollowScript& script, const FollowingProgram& program,
                             const BytePath& path, std::uint64_t maxFrames) {
  FrameCollector fresh(script);
  DecodeObserver* listener = &fresh;
  LogInput log;
  if (log.Open(path)) return;  // the log ended removed: nothing to compare with
  DecodeOptions options;
  options.MaxFrames = maxFrames;
  const DecodeResult run = DecodeLog(log, {&listener, 1}, options);
  if (run.Error) return;

  const LogFollower* follower = program.Follower();
  if (follower == nullptr) script.Fail("the log is there but nobody follows it");
  const auto& got = program.Frames();
  const auto& want = fresh.Frames();
  if (got.size() != want.size()) {
    script.Fail("followed " + std::to_string(got.size()) + " frames, a fresh decode gives " +
                std::to_string(want.size()));
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!SameFrame(got[i], want[i])) script.Fail("frame " + std::to_string(i + 1) + " differs");
  }
  if (follower->FrameLines() != run.Counts.FrameLines)
    script.Fail("frame lines counted " + std::to_string(follower->FrameLines()) + ", fresh " +
                std::to_string(run.Counts.FrameLines));
  if (follower->FramesLeftOut() != run.Counts.FramesLeftOut)
    script.Fail("frames left out counted " + std::to_string(follower->FramesLeftOut()) +
                ", fresh " + std::to_string(run.Counts.FramesLeftOut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FollowScript script(data, size);
  fuzzing::ScratchFolder folder;
  const BytePath path(folder.File("live.txt"));
  fuzzing::LogFile file(path.Bytes());

  // Some scripts follow with the window's cap, scaled down so it is reached.
  const std::uint64_t maxFrames = script.SmallCap() ? 3 : kNoFrameLimit;
  FollowingProgram program(script, path, maxFrames);
  LogFollower::Clock::time_point now{};
  program.Start(now);

  Operation op;
  while (script.Next(op)) {
    if (op.kind == Operation::Kind::TimePasses) {
      now += op.wait;
    } else {
      file.Apply(op);
      // A logger's writes come at least a few milliseconds apart.
      now += std::chrono::milliseconds(10);
    }
    program.Look(now);
  }
  // The log has settled: let the half-line wait run out and look again until
  // nothing more happens.
  for (int i = 0; i < 3; ++i) {
    now += kHalfLineWait + std::chrono::milliseconds(1);
    program.Look(now);
  }
  CheckAgainstFreshDecode(script, program, path, maxFrames);
  return 0;
}
