#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

namespace kestrovan {

// The whole CSV of frames 1..count of `frames` (index 0 unused, as in the
// window's store): CsvHeader, then CsvRow for each frame. The same bytes as
// the batch decoder writes for a log of those frames.
std::string CsvOfFrames(const ChannelTable& channels, const std::vector<FrameRecord>& frames,
                        int count);

// A narrower CSV of some channels only: frame number, BusTime, one column per
// channel (empty where the frame does not carry it) and "Whole frame", with
// the same numbers, quoting and line ends as the full CSV.
std::string CsvOfChannels(const ChannelTable& channels, const std::vector<FrameRecord>& frames,
                          int count, const std::vector<int>& shownChannels);

}  // namespace kestrovan
