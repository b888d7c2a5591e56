/*
 * Formats a channel's value for display by looking up its display form and unit in the default
 * channel table, then rounding to a whole number or to fixed two decimals.
 */
#include "report/display_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "decoder/channels.h"
#include "decoder/latin1_text.h"

namespace kestrovan {

std::string FormatDisplayValue(int channel, double value, char decimalSeparator) {
  const ChannelInfo& info = DefaultChannels()[static_cast<std::size_t>(channel)];
  if (info.Display == DisplayForm::WholeNumber) {
    // lrint rounds to the nearest integer, so 41.6 gives "42".
    return std::to_string(static_cast<std::int32_t>(std::lrint(value)));
  }
  char digits[400];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr;
  std::string text(digits, end);
  // A value such as -0.004 prints as "-0.00"; dropping the sign gives "0.00".
  if (text == "-0.00") text.erase(0, 1);
  if (const auto point = text.find('.'); point != std::string::npos) text[point] = decimalSeparator;
  return text;
}

std::string FormatDisplayValueWithUnit(int channel, double value, char decimalSeparator) {
  std::string text = FormatDisplayValue(channel, value, decimalSeparator);
  const ChannelInfo& info = DefaultChannels()[static_cast<std::size_t>(channel)];
  if (!info.Unit.empty()) text += ' ' + Latin1ToUtf8(info.Unit);
  return text;
}

}  // namespace kestrovan
