/*
 * Converts a log path between its raw bytes and what a PostgreSQL server stores: ServerText gives
 * UTF-8 text with U+FFFD for bad bytes, ServerBytes gives the bytea hex form kept beside it, and
 * BytesOfBytea reads that form back.
 */
#include "server/server_text.h"

#include "archive/utf8_text.h"

namespace kestrovan {

namespace {

// How many bytes a character of this lead byte takes (0: none).
std::size_t CharacterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::string ServerText(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = CharacterLength(static_cast<unsigned char>(bytes[i]));
    // A character is copied only when its whole sequence fits and is well-formed; for example, a
    // lone 0xC3 at the end becomes U+FFFD and the scan moves on by one byte.
    if (length > 0 && i + length <= bytes.size() && IsValidUtf8(bytes.substr(i, length))) {
      text.append(bytes.substr(i, length));
      i += length;
    } else {
      text += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    }
  }
  return text;
}

std::optional<std::string> ServerBytes(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string BytesOfBytea(std::string_view text) {
  if (text.substr(0, 2) == "\\x") text.remove_prefix(2);
  std::string bytes;
  // Digits are read in pairs, so an odd trailing digit is dropped.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
  }
  return bytes;
}

}  // namespace kestrovan
