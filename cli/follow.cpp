#include "cli/follow.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "cli/error_line.h"

namespace kestrovan {

namespace {

constexpr std::chrono::milliseconds kFollowInterval{250};

class Following {
 public:
  Following(const FollowedLog& followed, FileIdentity identity, const DecodeResult& first)
      : f_(followed) {
    follower_.emplace(f_.Log, identity, first, kNoFrameLimit, LogFollower::Clock::now());
  }

  FollowEnd Run(LogCounts& counts) {
    FollowEnd end = Loop();
    if (end == FollowEnd::Stopped) {
      // The log as it stands, a last line without line end included.
      LogFollower::PollResult last = follower_->Finish(f_.Observers);
      if (last.What == LogFollower::Event::Replaced) {
        Say(" was replaced or cut short; decoding it again from the start");
        DecodeAgain(true);
      } else {
        Tell(last);
      }
      for (DecodeObserver* o : f_.Observers) o->Finished();
    }
    if (AnyOutputFailed()) end = FollowEnd::OutputFailed;
    counts = follower_->Counts();
    return end;
  }

 private:
  FollowEnd Loop() {
    for (;;) {
      if (AnyOutputFailed()) return FollowEnd::OutputFailed;
      switch (f_.Stop.Wait(kFollowInterval, f_.WatchedOutput)) {
        case StopSignals::Wake::Stop:
          return FollowEnd::Stopped;
        case StopSignals::Wake::ReaderGone:
          return FollowEnd::ReaderGone;
        case StopSignals::Wake::TimeOut:
          break;
      }
      const LogFollower::PollResult poll = follower_->Poll(LogFollower::Clock::now(), f_.Observers);
      if (f_.AfterLook) f_.AfterLook();
      Tell(poll);
      switch (poll.What) {
        case LogFollower::Event::Vanished:
          Say(" is gone; waiting for it to come back");
          break;
        case LogFollower::Event::Returned:
          Say(" is back");
          break;
        case LogFollower::Event::Replaced:
          Say(" was replaced or cut short; decoding it again from the start");
          if (!DecodeAgain(false)) return FollowEnd::Interrupted;
          break;
        case LogFollower::Event::Nothing:
        case LogFollower::Event::Appended:
          break;
      }
    }
  }

  // Notes on reading that a look brought.
  void Tell(const LogFollower::PollResult& poll) {
    if (poll.Error) {
      Print("cannot read log " + poll.Error->Text() +
            "; following goes on when it can be read again");
    }
    if (poll.Resumed) Say(" can be read again; following goes on");
    if (poll.ReplacedFrame != 0 &&
        std::any_of(f_.Outputs.begin(), f_.Outputs.end(),
                    [](const BatchOutput* o) { return o->HoldsStaleFrame(); })) {
      Print("frame " + std::to_string(poll.ReplacedFrame) +
            " was written from a line that grew afterwards; decode the log again for its whole "
            "text");
    }
  }

  // A new log under the name: files start again, streams go on. While
  // following, a last line without its end waits, and a stop signal ends the
  // run before the log's end (false). At the `last`, the log is decoded as it
  // stands, to its end: the stop signal that ended following came before it.
  bool DecodeAgain(bool last) {
    const std::optional<FileIdentity> now = IdentityOf(f_.Log);
    LogInput log;
    // Gone again already: the next look tells.
    if (!now || log.Open(f_.Log)) return true;
    for (BatchOutput* output : f_.Outputs) output->Restart();
    DecodeOptions options;
    options.HoldUnterminatedLine = !last;
    options.StopRequested = [this, last] {
      return (!last && f_.Stop.Requested()) || AnyOutputFailed();
    };
    const DecodeResult run = DecodeLog(log, f_.Observers, options);
    follower_.emplace(f_.Log, *now, run, kNoFrameLimit, LogFollower::Clock::now());
    return !run.Stopped || AnyOutputFailed();
  }

  bool AnyOutputFailed() const {
    return std::any_of(f_.Outputs.begin(), f_.Outputs.end(),
                       [](const BatchOutput* o) { return o->Failed(); });
  }
  void Say(const std::string& text) { Print(f_.Log.Bytes() + text); }
  void Print(const std::string& text) { PrintError(f_.Err, text); }

  const FollowedLog& f_;
  std::optional<LogFollower> follower_;
};

}  // namespace

FollowEnd FollowLog(const FollowedLog& followed, FileIdentity identity, const DecodeResult& first,
                    LogCounts& counts) {
  return Following(followed, identity, first).Run(counts);
}

}  // namespace kestrovan
