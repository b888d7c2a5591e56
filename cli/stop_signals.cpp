#include "cli/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace kestrovan {

namespace {
sigset_t AllOf(sigset_t a, const sigset_t& b) {
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
    if (sigismember(&b, signal) == 1) sigaddset(&a, signal);
  }
  return a;
}
}  // namespace

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigset_t held = signals_;
  sigaddset(&held, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
  fd_ = signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
  // Signals answered already must not end the program now: a SIGPIPE
  // answered as a write error, a stop signal the run ended on.
  sigset_t answered;
  sigemptyset(&answered);
  sigaddset(&answered, SIGPIPE);
  if (requested_) answered = AllOf(answered, signals_);
  const timespec now{0, 0};
  while (sigtimedwait(&answered, nullptr, &now) > 0) {
  }
  if (fd_ >= 0) close(fd_);
  // A stop signal that came and was not taken up ends the program as it would have.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignals::Requested() {
  // Left pending, a signal keeps the descriptor readable for every wait.
  sigset_t pending;
  if (!requested_ && sigpending(&pending) == 0) {
    requested_ = sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
  }
  return requested_;
}

StopSignals::Wake StopSignals::Wait(std::chrono::milliseconds wait, int watchedOutput) {
  if (Requested()) return Wake::Stop;
  // A pipe's writing end reports POLLERR once its reader has closed it.
  pollfd fds[2] = {{fd_, POLLIN, 0}, {watchedOutput, 0, 0}};
  const int count = watchedOutput >= 0 ? 2 : 1;
  poll(fds, static_cast<nfds_t>(count), static_cast<int>(wait.count()));
  if (Requested()) return Wake::Stop;
  if (count == 2 && (fds[1].revents & (POLLERR | POLLHUP)) != 0) return Wake::ReaderGone;
  return Wake::TimeOut;
}

}  // namespace kestrovan
