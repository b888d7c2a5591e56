/*
 * Runs a program to its end in a forked child, with standard input read from a file and both
 * output streams sent to files in a folder of its own, then reads those files into a
 * ProgramResult. The folder lives only for the call, so the output is read back before it is
 * removed.
 */
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace kestrovan::testing {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with the given arguments and extra environment entries
// ("NAME=value"), standard input read from `input` (empty by default), and
// captures both output streams.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {},
                                const std::string& input = "/dev/null") {
  TempDir capture;
  const std::string outPath = capture.File("out"), errPath = capture.File("err");
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The entries go into the child's environment only, after the fork, so the test process's
    // environment stays as it was.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(program.c_str(), argv.data());
    // Reached only when execv failed: 127, as a shell reports a command it could not run.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult result;
  // A program killed by a signal gives 128 plus its number, e.g. SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace kestrovan::testing
