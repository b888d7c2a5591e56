#pragma once

#include <cstdint>
#include <string>

#include "decoder/decoder.h"

namespace kestrovan {

// One row per frame: frame number, BusTime, mux slot, the 30 channels (an
// empty cell where the frame does not carry the channel), the frame text and
// whether it is a whole frame ("yes", or "no" when it is short or holds
// characters that are not hex digits).
// Numbers use "." and the shortest text that reads back to the same double;
// the file is UTF-8 with CR LF line ends and RFC 4180 quoting.
std::string CsvHeader(const ChannelTable& channels);
std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame);

std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace kestrovan
