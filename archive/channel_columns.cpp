/*
 * Converts a channel's Latin-1 unit to UTF-8 for the channel table.
 */
#include "archive/channel_columns.h"

#include "decoder/latin1_text.h"

namespace kestrovan {

std::string UnitUtf8(const ChannelInfo& channel) {
  return Latin1ToUtf8(channel.Unit);
}

}  // namespace kestrovan
