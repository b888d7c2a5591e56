#pragma once

#include <array>
#include <string>

#include "decoder/channels.h"

namespace kestrovan {

// Each channel's name for a machine, by channel number: its name in
// snake_case ("battery_voltage"), and where two channels share a name (the
// solar panels' currents and temperatures) the quantity its unit measures
// after it ("solar_panel_1_current", "solar_panel_1_temp"). The archive's
// `frames` columns and the limits file's tables are named so: queries,
// spreadsheets and limits files rely on them.
const std::array<std::string, kChannelCount>& ChannelColumnNames();

// The channel's name for a person, trimmed and with single blanks:
// "Battery Voltage", "MHX Current *".
std::string ChannelLabel(const ChannelInfo& channel);

}  // namespace kestrovan
