#include "decoder/raw_fields.h"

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

}  // namespace kestrovan
