#pragma once

#include <array>
#include <string>

#include "decoder/channels.h"

namespace kestrovan {

// The column of the archive's `frames` table that holds each channel, by
// channel number: the channel's name in snake_case ("battery_voltage"), and
// where two channels share a name (the solar panels' currents and
// temperatures) the quantity its unit measures after it
// ("solar_panel_1_current", "solar_panel_1_temp"). These names are the
// archive's public schema: queries and spreadsheets rely on them.
const std::array<std::string, kChannelCount>& ChannelColumnNames();

// The channel's unit as UTF-8 (the table holds Latin-1: "µRad").
std::string UnitUtf8(const ChannelInfo& channel);

}  // namespace kestrovan
