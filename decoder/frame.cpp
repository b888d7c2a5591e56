#include "decoder/frame.h"

#include <algorithm>
#include <span>

#include "decoder/hex.h"

namespace kestrovan {

namespace {

// Where a field lies in the frame text: the 1-based positions of its hex
// pairs, the most significant first (most words are sent low byte first).
struct FieldPositions {
  std::size_t count;
  std::array<int, 3> at;
  std::span<const int> Span() const { return {at.data(), count}; }
};
constexpr FieldPositions kBusTimePositions = {3, {19, 17, 15}};  // bytes 2, 1, 0

// The byte map of the raw fields, indexed by RawField.
constexpr std::array<FieldPositions, kRawFieldCount> kRawFieldPositions = {{
    {2, {23, 21}},      // A: bytes 4, 3
    {2, {27, 25}},      // B: bytes 6, 5
    {1, {29}},          // S: byte 7
    {2, {31, 33}},      // H1: bytes 8, 9, high byte first
    {2, {37, 35}},      // H2: bytes 11, 10
    {2, {41, 39}},      // H4: bytes 13, 12
    {3, {45, 43, 45}},  // Payload Dat Page: bytes 15, 14 and 15 again, so its value
                        // depends only on the frame text, not on what came before the marker
    {2, {49, 47}},      // Median Crd Temp: bytes 17, 16
    {1, {51}},          // Well Number: byte 18
    {2, {55, 53}},      // TAOS Red: bytes 20, 19
    {2, {59, 57}},      // TAOS Green: bytes 22, 21
    {2, {63, 61}},      // TAOS Blue: bytes 24, 23
}};

std::int32_t RawValue(std::string_view t, RawField field) {
  return HexFieldValue(t, kRawFieldPositions[static_cast<std::size_t>(field)].Span());
}

}  // namespace

int FrameRecord::MuxSlot() const {
  return MuxSlotOf(static_cast<long>(Values[kWellNumberChannel]));
}

FrameIntegrity CheckFrameText(std::string_view t) {
  FrameIntegrity integrity;
  const std::size_t first = kFrameMarker.size();
  const std::size_t end = std::min(t.size(), first + kFrameHexDigits);
  integrity.DigitsPresent = end > first ? static_cast<int>(end - first) : 0;
  for (std::size_t i = first; i < end; ++i) {
    if (IsHexDigit(t[i])) continue;
    const int position = static_cast<int>(i) + 1;
    if (integrity.FirstNonHex == 0) integrity.FirstNonHex = position;
    integrity.LastNonHex = position;
  }
  return integrity;
}

void DecodeFrame(std::string_view t, FrameRecord& r) {
  r.FrameText.assign(t);
  r.BusTime = HexFieldValue(t, kBusTimePositions.Span());
  std::array<std::int32_t, kRawFieldCount> raw{};
  for (std::size_t f = 0; f < raw.size(); ++f) raw[f] = RawValue(t, static_cast<RawField>(f));
  const int slot = MuxSlotOf(raw[static_cast<std::size_t>(RawField::WellNumber)]);

  // The channels of the frame's slot and of every frame get their calibrated
  // value; the other eighteen are not in this frame.
  const ChannelTable& channels = DefaultChannels();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const ChannelInfo& c = channels[i];
    r.Values[i] = c.MuxSlot == kEveryFrame || c.MuxSlot == slot
                      ? c.Coefficient * raw[static_cast<std::size_t>(c.Raw)] + c.Offset
                      : 0.0;
  }
}

FrameRecord DecodeFrame(std::string_view frameText) {
  FrameRecord r;
  DecodeFrame(frameText, r);
  return r;
}

}  // namespace kestrovan
