#include "decoder/frame.h"

#include <algorithm>

#include "decoder/hex.h"
#include "decoder/raw_fields.h"

namespace kestrovan {

int FrameRecord::MuxSlot() const {
  return MuxSlotOf(static_cast<long>(Values[kWellNumberChannel]));
}

FrameIntegrity CheckFrameText(std::string_view t) {
  FrameIntegrity integrity;
  const std::size_t first = kFrameMarker.size();
  const std::size_t end = std::min(t.size(), first + kFrameHexDigits);
  integrity.DigitsPresent = end > first ? static_cast<int>(end - first) : 0;
  // Every frame is checked, and nearly every one is all digits: that is
  // asked first, with no branch a character; only a frame that is not looks
  // for where.
  bool allDigits = true;
  for (std::size_t i = first; i < end; ++i) allDigits &= IsHexDigit(t[i]);
  if (allDigits) return integrity;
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
  const FrameFields fields = ReadFrameFields(t);
  r.BusTime = fields.BusTime;
  r.Whole = fields.Whole;
  const std::array<std::int32_t, kRawFieldCount>& raw = fields.Raw;
  const int slot = MuxSlotOf(raw[static_cast<std::size_t>(RawField::WellNumber)]);

  // The channels of the frame's slot and of every frame get their calibrated
  // value; the other eighteen are not in this frame.
  const ChannelTable& channels = DefaultChannels();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const ChannelInfo& c = channels[i];
    r.Values[i] =
        c.CarriedIn(slot) ? c.Coefficient * raw[static_cast<std::size_t>(c.Raw)] + c.Offset : 0.0;
  }
}

FrameRecord DecodeFrame(std::string_view frameText) {
  FrameRecord r;
  DecodeFrame(frameText, r);
  return r;
}

}  // namespace kestrovan
