/*
 * Reads hex digit pairs at 1-based text positions into 32-bit values. Each non-digit counts as 0,
 * and more than 12 digits gives 0. HexFieldValue accumulates in place the same value HexToLong
 * would give for the joined text.
 */
#include "decoder/hex.h"

#include <algorithm>
#include <array>

namespace kestrovan {

namespace {

// Texts longer than this read as 0.
constexpr std::size_t kMaxHexDigits = 12;

// Truncating to 32 bits, then reinterpreting as signed, turns "FFFFFFFF" (4294967295) into -1.
std::int32_t ToLong(std::uint64_t value) {
  // 12 digits are 48 bits, which a 64-bit accumulator holds exactly; the
  // result keeps the low 32 bits.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::string HexField(std::string_view text, std::initializer_list<int> positions) {
  std::string field;
  for (int position : positions) {
    // Positions below 1 are skipped, never used as offsets.
    if (position < 1) continue;
    const auto start = static_cast<std::size_t>(position - 1);
    // substr clips a piece that starts at the last character to that one character.
    if (start < text.size()) field += text.substr(start, 2);
  }
  return field;
}

std::int32_t HexToLong(std::string_view text) {
  // The limit is checked before any digit is read.
  if (text.size() > kMaxHexDigits) return 0;
  std::uint64_t value = 0;
  for (char c : text) value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c));
  return ToLong(value);
}

std::int32_t HexFieldValue(std::string_view text, std::span<const int> positions) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (int position : positions) {
    if (position < 1) continue;
    const auto start = static_cast<std::size_t>(position - 1);
    // Pieces past the end add no digits, as in HexField.
    if (start >= text.size()) continue;
    const std::size_t end = std::min(start + 2, text.size());
    for (std::size_t i = start; i < end; ++i, ++digits) {
      value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(text[i]));
    }
  }
  // The digits actually read are counted, so the 12-digit limit matches HexToLong on the joined
  // text.
  return digits > kMaxHexDigits ? 0 : ToLong(value);
}

}  // namespace kestrovan
