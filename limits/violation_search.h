#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "limits/limit_set.h"

namespace kestrovan {

// Stepping through the frames that have any channel beyond yellow, over a
// column of each frame's worst level (one byte a frame: a million-frame
// archive is a megabyte, scanned eight frames at a time).
// The first index after `from` whose level is Yellow or Red.
std::optional<std::size_t> NextViolation(std::span<const Level> worst, std::size_t from);
// The last index before `from` whose level is Yellow or Red.
std::optional<std::size_t> PreviousViolation(std::span<const Level> worst, std::size_t from);

}  // namespace kestrovan
