#include "decoder/hex.h"

namespace kestrovan {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

std::string HexField(std::string_view text, std::initializer_list<int> positions) {
  std::string field;
  for (int position : positions) {
    if (position < 1) continue;
    const auto start = static_cast<std::size_t>(position - 1);
    if (start < text.size()) field += text.substr(start, 2);
  }
  return field;
}

std::int32_t HexToLong(std::string_view text) {
  if (text.size() > 12) return 0;
  // 12 digits are 48 bits, which a 64-bit accumulator holds exactly.
  std::uint64_t value = 0;
  for (char c : text) value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace kestrovan
