#pragma once

#include <signal.h>

#include <chrono>

namespace kestrovan {

// SIGINT and SIGTERM end a run cleanly: they are held back and taken up where
// the run can stop with its outputs whole (between two blocks of the log,
// while an output waits for a stalled reader, between two looks at a followed
// log). SIGPIPE is held back too, so that a reader that went away is a write
// error the run can answer instead of a death that leaves temporary files.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A descriptor that is readable once a stop signal has come: waits poll it
  // beside what they wait for.
  int Fd() const { return fd_; }
  // True once a stop signal has come (then it is taken up, and stays true).
  bool Requested();

  enum class Wake { TimeOut, Stop, ReaderGone };
  // Waits up to `wait` for a stop signal or, when `watchedOutput` is a pipe
  // (>= 0), for its reader to go away.
  Wake Wait(std::chrono::milliseconds wait, int watchedOutput);

 private:
  sigset_t signals_;
  sigset_t previous_;
  int fd_ = -1;
  bool requested_ = false;
};

}  // namespace kestrovan
