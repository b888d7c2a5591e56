#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kestrovan {

// 0-9, A-F and a-f; every other character reads as the digit 0.
constexpr bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value of every byte read as one hex digit: 0-9, A-F and a-f give
// 0..15, every other byte 0. A table, since every frame reads 50 digits.
inline constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9')
      values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
      values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
      values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  }
  return values;
}();

// 1 for every byte that is not a hex digit: a frame's 50 digits are checked
// with one OR each as they are read.
inline constexpr std::array<std::uint8_t, 256> kNotHexDigit = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = IsHexDigit(static_cast<char>(c)) ? 0 : 1;
  return table;
}();

constexpr int HexDigitValue(char c) {
  return kHexDigitValues[static_cast<unsigned char>(c)];
}

// Joins the two-character pieces of `text` that start at the given 1-based
// positions, the first piece most significant. A piece starting at the last
// character gives that one character; one starting beyond the end gives nothing.
std::string HexField(std::string_view text, std::initializer_list<int> positions);

template <typename... Positions>
std::string HexField(std::string_view text, Positions... positions) {
  return HexField(text, {static_cast<int>(positions)...});
}

// `text` read as a base-16 number in which every character that is not a hex
// digit counts as 0. Texts of more than 12 characters give 0. Values that do
// not fit 32 bits keep their low 32 bits, read as two's complement, so that
// FFFFFFFF is -1 as an 8-digit hex literal would be.
std::int32_t HexToLong(std::string_view text);

// HexToLong(HexField(text, positions...)) without building the text: the
// decoder reads a dozen fields from every frame.
std::int32_t HexFieldValue(std::string_view text, std::span<const int> positions);
inline std::int32_t HexFieldValue(std::string_view text, std::initializer_list<int> positions) {
  return HexFieldValue(text, std::span<const int>(positions.begin(), positions.size()));
}

}  // namespace kestrovan
