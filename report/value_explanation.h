#pragma once

#include <string>

#include "decoder/decoder.h"

namespace kestrovan {

// How a channel's value in `frame` comes from the frame's bytes, for a user
// who wants to check it: the raw field and its bytes, the hex digits as the
// frame holds them, the raw integer and the calibration, e.g.
//   "H1 = bytes 8-9 (0x0064) = 100 -> 0.0013 x 100 + 0 = 0.13 µRad"
// or, for a channel the frame does not carry, the frames that carry it.
// Latin-1 text, numbers in their general form with `decimalSeparator`.
std::string ExplainValue(const FrameRecord& frame, int channel, char decimalSeparator);

}  // namespace kestrovan
