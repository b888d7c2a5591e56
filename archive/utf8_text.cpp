/*
 * Checks UTF-8 by lead byte: ASCII moves on one byte, leads C2–DF, E0–EF and F0–F4 set a sequence
 * length and may narrow only the second byte's range, and any other lead (a continuation byte, C0,
 * C1, F5 and up) fails. For example, E0 80 80 fails because 0x80 is below 0xA0.
 */
#include "archive/utf8_text.h"

namespace kestrovan {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      const unsigned from = k == 1 ? low : 0x80, to = k == 1 ? high : 0xBF;
      if (byte < from || byte > to) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace kestrovan
