#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "cli/outputs.h"
#include "cli/stop_signals.h"
#include "decoder/log_follower.h"

namespace kestrovan {

// What following a log works with: the log, the outputs and every listener
// of a run (the outputs among them), the stop signals, and where notes go.
struct FollowedLog {
  BytePath Log;
  std::span<BatchOutput* const> Outputs;
  std::span<DecodeObserver* const> Observers;
  StopSignals& Stop;
  std::FILE* Err;
  // Standard output when it is a pipe: following ends when its reader goes.
  int WatchedOutput = -1;
  // Called after each look at the log (about four times a second).
  std::function<void()> AfterLook = {};
};

enum class FollowEnd {
  Stopped,       // SIGINT or SIGTERM: the log as it stands is in the outputs
  Interrupted,   // a stop signal came while the log was decoded again from its start
  ReaderGone,    // the reader of standard output went away
  OutputFailed,  // an output could not be written; it holds whole frames only
};

// Keeps the outputs up with the log after its first run (`first`, over the
// file that had `identity`), until one of the ends above. `counts` is what
// the log counted as it stood at the end.
FollowEnd FollowLog(const FollowedLog& followed, FileIdentity identity, const DecodeResult& first,
                    LogCounts& counts);

}  // namespace kestrovan
