#pragma once

#include <array>
#include <string>

#include "decoder/channels.h"
#include "decoder/column_names.h"

namespace kestrovan {

// The column of the archive's `frames` table that holds each channel:
// ChannelColumnNames() (decoder/column_names.h), public schema.

// The channel's unit as UTF-8 (the table holds Latin-1: "µRad").
std::string UnitUtf8(const ChannelInfo& channel);

}  // namespace kestrovan
