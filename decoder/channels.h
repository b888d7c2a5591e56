#pragma once

#include <array>
#include <string>

namespace kestrovan {

// Every frame carries 30 channel values; the channel index is the same
// number in the channel table, in a frame's values and in the window's rows.
inline constexpr int kChannelCount = 30;

// Text in the decoding core is single-byte Latin-1, as the logs and reports
// are: the micro sign of "µRad" is the one byte 0xB5.
struct ChannelInfo {
  std::string Name;  // always 17 characters, blank-padded: the report writes it verbatim
  std::string Unit;  // 0 to 4 characters
};

using ChannelTable = std::array<ChannelInfo, kChannelCount>;

// Writes the 30 names and units into `channels`, in index order.
void InitChannels(ChannelTable& channels);

// The channel table as the satellite defines it.
const ChannelTable& DefaultChannels();

// The name without its padding blanks, e.g. "Solar Panel 1".
std::string TrimmedName(const ChannelInfo& channel);

// Channels 24..29 are in every frame; the 24 rotating channels come in four
// groups of six, and a frame carries the group of its mux slot
// (channel % 4 == slot).
inline constexpr int kFirstFixedChannel = 24;
bool CarriesChannel(int muxSlot, int channel);

}  // namespace kestrovan
