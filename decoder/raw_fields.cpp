#include "decoder/raw_fields.h"

#include "decoder/frame.h"
#include "decoder/hex.h"

namespace kestrovan {

namespace {

struct RawFieldInfo {
  std::string_view Name;
  FieldPositions Positions;
};

// The byte map of the raw fields, indexed by RawField.
constexpr std::array<RawFieldInfo, kRawFieldCount> kRawFields = {{
    {"A", {2, {23, 21}}},   // bytes 4, 3
    {"B", {2, {27, 25}}},   // bytes 6, 5
    {"S", {1, {29}}},       // byte 7
    {"H1", {2, {31, 33}}},  // bytes 8, 9, high byte first
    {"H2", {2, {37, 35}}},  // bytes 11, 10
    {"H4", {2, {41, 39}}},  // bytes 13, 12
    // Bytes 15, 14 and 15 again, so the value depends only on the frame
    // text, not on what came before the marker.
    {"Payload Dat Page", {3, {45, 43, 45}}},
    {"Median Crd Temp", {2, {49, 47}}},  // bytes 17, 16
    {"Well Number", {1, {51}}},          // byte 18
    {"TAOS Red", {2, {55, 53}}},         // bytes 20, 19
    {"TAOS Green", {2, {59, 57}}},       // bytes 22, 21
    {"TAOS Blue", {2, {63, 61}}},        // bytes 24, 23
}};

const RawFieldInfo& Info(RawField field) {
  return kRawFields[static_cast<std::size_t>(field)];
}

// A whole frame: the marker and 25 bytes.
constexpr std::size_t kFrameBytes = kFrameHexDigits / 2;
constexpr std::size_t kWholeFrameText = kFrameMarker.size() + kFrameHexDigits;

// Every field of the byte map starts a pair within a whole frame, so a field
// read from a whole frame's bytes is the field read from its text.
constexpr bool WithinWholeFrame(const FieldPositions& positions) {
  for (std::size_t i = 0; i < positions.Count; ++i) {
    const int at = positions.At[i];
    if (at < 15 || at % 2 == 0 || static_cast<std::size_t>(FrameByteAt(at)) >= kFrameBytes) {
      return false;
    }
  }
  return true;
}
static_assert(WithinWholeFrame(kBusTimePositions));
static_assert([] {
  for (const RawFieldInfo& field : kRawFields) {
    if (!WithinWholeFrame(field.Positions)) return false;
  }
  return true;
}());

// Where a field's bytes lie in a whole frame, with their shifts: three
// places for every field, unused ones reading a byte that is always 0, so
// that reading a field takes no branch.
constexpr std::size_t kZeroByte = kFrameBytes;
struct FieldBytes {
  std::array<std::size_t, 3> Index{kZeroByte, kZeroByte, kZeroByte};
  std::array<int, 3> Shift{};
};
constexpr FieldBytes BytesOf(const FieldPositions& positions) {
  FieldBytes bytes;
  for (std::size_t i = 0; i < positions.Count; ++i) {
    bytes.Index[i] = static_cast<std::size_t>(FrameByteAt(positions.At[i]));
    bytes.Shift[i] = 8 * static_cast<int>(positions.Count - 1 - i);
  }
  return bytes;
}
constexpr FieldBytes kBusTimeBytes = BytesOf(kBusTimePositions);
constexpr std::array<FieldBytes, kRawFieldCount> kRawFieldBytes = [] {
  std::array<FieldBytes, kRawFieldCount> fields{};
  for (std::size_t f = 0; f < fields.size(); ++f) fields[f] = BytesOf(kRawFields[f].Positions);
  return fields;
}();

std::int32_t FromBytes(const std::array<std::uint8_t, kFrameBytes + 1>& bytes,
                       const FieldBytes& field) {
  return (bytes[field.Index[0]] << field.Shift[0]) | (bytes[field.Index[1]] << field.Shift[1]) |
         (bytes[field.Index[2]] << field.Shift[2]);
}

}  // namespace

const FieldPositions& RawFieldPositions(RawField field) {
  return Info(field).Positions;
}

std::string_view RawFieldName(RawField field) {
  return Info(field).Name;
}

std::int32_t RawFieldValue(std::string_view frameText, RawField field) {
  return HexFieldValue(frameText, Info(field).Positions.Span());
}

FrameFields ReadFrameFields(std::string_view frameText) {
  FrameFields fields;
  if (frameText.size() < kWholeFrameText) {
    // A frame cut short: each field as far as its digits are there.
    fields.BusTime = HexFieldValue(frameText, kBusTimePositions.Span());
    for (std::size_t f = 0; f < kRawFields.size(); ++f) {
      fields.Raw[f] = HexFieldValue(frameText, kRawFields[f].Positions.Span());
    }
    return fields;
  }
  std::array<std::uint8_t, kFrameBytes + 1> bytes;
  const char* pair = frameText.data() + kFrameMarker.size();
  std::uint8_t notHex = 0;
  for (std::size_t k = 0; k < kFrameBytes; ++k, pair += 2) {
    bytes[k] = static_cast<std::uint8_t>(HexDigitValue(pair[0]) * 16 + HexDigitValue(pair[1]));
    notHex |= kNotHexDigit[static_cast<unsigned char>(pair[0])] |
              kNotHexDigit[static_cast<unsigned char>(pair[1])];
  }
  fields.Whole = notHex == 0;
  bytes[kZeroByte] = 0;
  fields.BusTime = FromBytes(bytes, kBusTimeBytes);
  for (std::size_t f = 0; f < kRawFields.size(); ++f) {
    fields.Raw[f] = FromBytes(bytes, kRawFieldBytes[f]);
  }
  return fields;
}

}  // namespace kestrovan
