#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "support/frame_encoder.h"

namespace kestrovan::testing {

// A log of `frames` frame lines with random raw fields, the same bytes on
// every machine (the standard fixes mt19937's sequence), with a noise line
// now and then and the line ends a logger may write.
inline void WriteSyntheticLog(const std::string& path, std::uint64_t frames) {
  std::mt19937 random(20090530);
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (std::uint64_t n = 0; n < frames; ++n) {
    // A pass of frames ten seconds apart, cycling through the mux slots.
    RawFrame raw = RandomRawFrame(random);
    raw.busTime = static_cast<std::uint32_t>(n * 10 % (1u << 24));
    raw.wellNumber = static_cast<std::uint8_t>(n);
    if (n % 1000 == 0) chunk += "# pass break, AOS 10:14:00 UTC\r\n";
    chunk += "10:14:00 " + EncodeFrame(raw, n % 7 == 0) + (n % 5 == 0 ? "\n" : "\r\n");
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
}

// FNV-1a over a file's bytes: a fingerprint to compare large outputs with
// the ones a reviewed build wrote.
inline std::uint64_t FileFingerprint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = 14695981039346656037ull;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
  }
  return hash;
}

}  // namespace kestrovan::testing
