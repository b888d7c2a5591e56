#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decoder/channels.h"

namespace kestrovan {

// Where a field lies in the frame text: the 1-based positions of its hex
// pairs, the most significant first (most words are sent low byte first).
struct FieldPositions {
  std::size_t Count;
  std::array<int, 3> At;
  std::span<const int> Span() const { return {At.data(), Count}; }
};

// The frame's on-board time: bytes 2, 1, 0.
inline constexpr FieldPositions kBusTimePositions = {3, {19, 17, 15}};

// Where each raw field lies in a frame, indexed by RawField.
const FieldPositions& RawFieldPositions(RawField field);

// The field's short name as the satellite's documents call it: "A", "H1",
// "Well Number".
std::string_view RawFieldName(RawField field);

// The field's value in `frameText`, as the decoder reads it.
std::int32_t RawFieldValue(std::string_view frameText, RawField field);

// The on-board time and every raw field of a frame text, as RawFieldValue
// and HexFieldValue read them one by one; a whole frame's bytes are read once.
struct FrameFields {
  std::int32_t BusTime = 0;
  std::array<std::int32_t, kRawFieldCount> Raw{};
  // All 50 digits there and every one a hex digit (CheckFrameText's Whole),
  // found while the digits are read.
  bool Whole = false;
};
FrameFields ReadFrameFields(std::string_view frameText);

// Byte k of a frame is the hex pair at positions 15 + 2k and 16 + 2k.
constexpr int FrameByteAt(int position) {
  return (position - 15) / 2;
}

}  // namespace kestrovan
