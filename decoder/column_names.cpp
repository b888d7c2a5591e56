/*
 * Derives machine column names and human labels from the channel table's padded names. The column
 * names are computed once and cached. A quantity suffix is added only for names that occur more
 * than once.
 */
#include "decoder/column_names.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kestrovan {

namespace {

// Keeps lowercase letters and digits and lowercases capitals. Each run of other characters becomes
// one '_', and no '_' leads or trails. For example, "MHX Current    * " becomes "mhx_current".
std::string SnakeCase(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// What a unit measures, for telling apart channels of one name.
std::string QuantityOf(const std::string& unit) {
  // Units are matched exactly. A unit not in this list falls back to its own snake_case text.
  static const std::pair<std::string_view, std::string_view> kQuantities[] = {
      {"mA", "current"}, {"C", "temp"}, {"mC", "temp"}, {"V", "voltage"}};
  for (const auto& [u, quantity] : kQuantities) {
    if (unit == u) return std::string(quantity);
  }
  return SnakeCase(unit);
}

std::array<std::string, kChannelCount> MakeColumnNames() {
  const ChannelTable& channels = DefaultChannels();
  std::array<std::string, kChannelCount> names;
  for (std::size_t i = 0; i < channels.size(); ++i) names[i] = SnakeCase(channels[i].Name);
  // The suffixes go on a copy, so the counts below compare only the unsuffixed names.
  std::array<std::string, kChannelCount> columns = names;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // The two "solar_panel_1" entries (mA and C) become "solar_panel_1_current" and
    // "solar_panel_1_temp".
    if (std::count(names.begin(), names.end(), names[i]) > 1) {
      columns[i] += "_" + QuantityOf(channels[i].Unit);
    }
  }
  return columns;
}

}  // namespace

const std::array<std::string, kChannelCount>& ChannelColumnNames() {
  // Built on the first call; later calls return the same array.
  static const std::array<std::string, kChannelCount> kColumns = MakeColumnNames();
  return kColumns;
}

std::string ChannelLabel(const ChannelInfo& channel) {
  std::string label;
  for (const char c : TrimmedName(channel)) {
    // A blank that follows a blank is dropped, so "MHX Current    *" becomes "MHX Current *".
    if (c == ' ' && !label.empty() && label.back() == ' ') continue;
    label += c;
  }
  return label;
}

}  // namespace kestrovan
