#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace kestrovan::testing {

// The raw fields of one frame, as the satellite sends them.
struct RawFrame {
  std::uint32_t busTime = 0;  // 24 bits
  std::uint16_t a = 0, b = 0;
  std::uint8_t s = 0;
  std::uint16_t h1 = 0, h2 = 0, h4 = 0;
  std::uint8_t page14 = 0, page15 = 0;  // bytes 14 and 15
  std::uint16_t median = 0;
  std::uint8_t wellNumber = 0;
  std::uint16_t red = 0, green = 0, blue = 0;
};

// Any frame at all: every field drawn from `random`.
inline RawFrame RandomRawFrame(std::mt19937& random) {
  auto word = [&random] { return static_cast<std::uint16_t>(random()); };
  RawFrame raw;
  raw.busTime = random() & 0xFFFFFF;
  raw.a = word();
  raw.b = word();
  raw.s = static_cast<std::uint8_t>(random());
  raw.h1 = word();
  raw.h2 = word();
  raw.h4 = word();
  raw.page14 = static_cast<std::uint8_t>(random());
  raw.page15 = static_cast<std::uint8_t>(random());
  raw.median = word();
  raw.wellNumber = static_cast<std::uint8_t>(random());
  raw.red = word();
  raw.green = word();
  raw.blue = word();
  return raw;
}

// The frame line of `raw`: the marker, then 25 bytes as hex pairs.
inline std::string EncodeFrame(const RawFrame& raw, bool lowerCase = false) {
  std::string hex;
  auto byte = [&hex, lowerCase](unsigned value) {
    char pair[3];
    std::snprintf(pair, sizeof pair, lowerCase ? "%02x" : "%02X", value & 0xFF);
    hex += pair;
  };
  auto lowFirst = [&byte](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(value >> (8 * i));
  };
  lowFirst(raw.busTime, 3);
  lowFirst(raw.a, 2);
  lowFirst(raw.b, 2);
  byte(raw.s);
  byte(raw.h1 >> 8);  // the one word sent high byte first
  byte(raw.h1);
  lowFirst(raw.h2, 2);
  lowFirst(raw.h4, 2);
  byte(raw.page14);
  byte(raw.page15);
  lowFirst(raw.median, 2);
  byte(raw.wellNumber);
  lowFirst(raw.red, 2);
  lowFirst(raw.green, 2);
  lowFirst(raw.blue, 2);
  return "kestrovan.org " + hex;
}

// Frame n of the tests that follow a growing log: BusTime 10 n, Well Number
// n (so the mux slot turns with every frame) and A = 977 n, after the
// logger's clock time.
inline std::string CountingFrameLine(std::uint32_t n) {
  RawFrame raw;
  raw.busTime = n * 10;
  raw.wellNumber = static_cast<std::uint8_t>(n);
  raw.a = static_cast<std::uint16_t>(n * 977);
  return "10:14:00 RX> " + EncodeFrame(raw);
}

// A frame with every field drawn from seed `seed` and the given BusTime.
inline std::string SeededFrame(unsigned seed, std::uint32_t busTime) {
  std::mt19937 random(seed);
  RawFrame raw = RandomRawFrame(random);
  raw.busTime = busTime;
  return EncodeFrame(raw);
}

}  // namespace kestrovan::testing
