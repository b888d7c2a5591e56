#pragma once

#include <cstdint>

namespace kestrovan {

// The channels (bit k: channel k) whose value lies outside [low, high], a
// NaN too: the one question the limits ask of every value of every frame,
// before anything is judged. Each array holds kChannelCount numbers.
using OutsideMaskFunction = std::uint32_t (*)(const double* values, const double* low,
                                              const double* high);

// Two channels a comparison (every x86-64 processor has it; elsewhere one).
std::uint32_t OutsideMaskTwoAtOnce(const double* values, const double* low, const double* high);
// The same answers, four channels a comparison where the processor has them.
OutsideMaskFunction FastestOutsideMask();

}  // namespace kestrovan
