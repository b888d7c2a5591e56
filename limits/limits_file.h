#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_path.h"
#include "limits/limit_set.h"

namespace kestrovan {

// A limits file is TOML: one table per channel, named by the channel's
// archive column name ("battery_voltage") or by its number 0..29 as a bare
// key (`[16]`):
//
//   [battery_voltage]
//   red = [6.0, 8.6]       # outside: red
//   yellow = [6.6, 8.3]    # outside, inside red: yellow
//   persistence = 2        # frames in a row before it counts (default 1)
//   [bus_pow_port_stat]
//   expected = [0]         # any other value: red
//
// A bound is left out with `nan` (`red = [nan, 8.6]`) or by giving the other
// one alone (`red_high = 8.6`, `red_low`, `yellow_low`, `yellow_high`).
// Values are in the channel's calibrated unit; integers count as numbers.
enum class LimitsProblem {
  None,
  Unreadable,  // the file could not be read: Error is "PATH: reason"
  Invalid,     // bad TOML or bad limits: Error is "PATH:LINE:COLUMN: reason"
};

struct LimitsRead {
  LimitsProblem Problem = LimitsProblem::None;
  std::string Error;
  std::optional<LimitSet> Limits;  // set when Problem is None
};

// Reads the limits in `text`; `path` names the file in messages, and its
// last part becomes the set's FileName.
LimitsRead ParseLimits(std::string_view text, const BytePath& path);
LimitsRead ReadLimitsFile(const BytePath& path);

}  // namespace kestrovan
