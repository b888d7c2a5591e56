#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

namespace kestrovan::testing {

// How a program runs in the background: its arguments, where its standard
// streams go, and the faults it meets.
struct Launch {
  std::vector<std::string> args;
  int stdinFd = -1;   // -1: /dev/null
  int stdoutFd = -1;  // -1: a file in the test's folder
  int extraFd = -1;   // kept open in the program under its own number
  // A fake full disk: writes beyond this many bytes fail with EFBIG.
  rlim_t fileSizeLimit = RLIM_INFINITY;
  bool asOrdinaryUser = false;  // so that file permissions apply to root too
};

// A program running in the background, its output streams in files.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const TempDir& dir, const Launch& launch)
      : out_(dir.File("background.out")), err_(dir.File("background.err")) {
    pid_ = fork();
    if (pid_ == 0) {
      const int in = launch.stdinFd >= 0 ? launch.stdinFd : open("/dev/null", O_RDONLY);
      const int out = launch.stdoutFd >= 0 ? launch.stdoutFd
                                           : open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (launch.extraFd >= 0) fcntl(launch.extraFd, F_SETFD, 0);
      if (launch.fileSizeLimit != RLIM_INFINITY) {
        // Past the limit a write fails, as on a full disk, instead of a SIGXFSZ.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (launch.asOrdinaryUser && geteuid() == 0) {
        setgroups(0, nullptr);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      }
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      putenv(const_cast<char*>("LC_ALL=C"));
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~BackgroundProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  void Signal(int signal) const { kill(pid_, signal); }
  // The exit code once the program has ended within `wait` (a signal's
  // death as 128 + the signal, as the shell shows it); nothing while it runs.
  std::optional<int> EndsWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      int status = 0;
      if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (code_ || std::chrono::steady_clock::now() >= deadline) return code_;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Sends `signal` and waits for the end; the exit code.
  int Stop(int signal) {
    Signal(signal);
    return EndsWithin(std::chrono::seconds(30)).value_or(-1);
  }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  std::optional<int> code_;
};

}  // namespace kestrovan::testing
