#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/decoder.h"

namespace kestrovan {

// The frames as a spreadsheet table, one row per frame: frame number,
// BusTime, mux slot, the 30 channels (an empty cell where the frame does not
// carry the channel), the frame text and whether it is a whole frame ("yes",
// or "no" when it is short or holds characters that are not hex digits).
// Numbers are the report's (15 significant digits) with "." as separator;
// the file is UTF-8 with CR LF line ends and RFC 4180 quoting. Both programs
// write their CSV with these functions.
std::string CsvHeader(const ChannelTable& channels);
void AppendCsvRow(std::string& out, std::uint64_t frameNumber, const FrameRecord& frame);
std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame);

std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace kestrovan
