/*
 * Converts Latin-1 bytes to UTF-8, one code point per byte.
 */
#include "decoder/latin1_text.h"

namespace kestrovan {

void AppendLatin1AsUtf8(std::string& out, std::string_view latin1) {
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // Bytes 0x80..0xFF take two UTF-8 bytes; for example, 0xB5 becomes C2 B5.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  // Reserves one byte per input byte, a lower bound that grows once text has non-ASCII bytes.
  utf8.reserve(latin1.size());
  AppendLatin1AsUtf8(utf8, latin1);
  return utf8;
}

}  // namespace kestrovan
