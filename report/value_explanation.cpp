#include "report/value_explanation.h"

#include <string_view>

#include "decoder/raw_fields.h"
#include "report/number_format.h"

namespace kestrovan {

namespace {

// "byte 7", "bytes 8-9" (high byte first), "bytes 3-4, low byte first",
// "bytes 15, 14, 15".
std::string BytesText(const FieldPositions& where) {
  const auto at = where.Span();
  if (at.size() == 1) return "byte " + std::to_string(FrameByteAt(at[0]));
  if (at.size() == 2) {
    const int high = FrameByteAt(at[0]);
    const int low = FrameByteAt(at[1]);
    if (low == high + 1) return "bytes " + std::to_string(high) + "-" + std::to_string(low);
    if (high == low + 1) {
      return "bytes " + std::to_string(low) + "-" + std::to_string(high) + ", low byte first";
    }
  }
  std::string text = "bytes ";
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(FrameByteAt(at[i]));
  }
  return text;
}

// The field's characters as they stand in the frame text, most significant
// first: what the reader sees there, also when it is not a hex digit or the
// frame was cut short before it.
std::string DigitsText(std::string_view frameText, const FieldPositions& where) {
  std::string digits;
  for (const int position : where.Span()) {
    for (int i = 0; i < 2; ++i) {
      const std::size_t index = static_cast<std::size_t>(position - 1 + i);
      digits += index < frameText.size() ? frameText[index] : '-';
    }
  }
  return digits;
}

}  // namespace

std::string ExplainValue(const FrameRecord& frame, int channel, char decimalSeparator) {
  if (channel < 0 || channel >= kChannelCount) return {};
  const ChannelInfo& info = DefaultChannels()[static_cast<std::size_t>(channel)];
  if (!frame.Carries(channel)) {
    return "not in this frame (mux slot " + std::to_string(frame.MuxSlot()) +
           "): carried in frames whose Well Number mod 4 is " + std::to_string(info.MuxSlot);
  }
  const FieldPositions& where = RawFieldPositions(info.Raw);
  const std::int32_t raw = RawFieldValue(frame.FrameText, info.Raw);
  std::string text(RawFieldName(info.Raw));
  text += " = " + BytesText(where) + " (0x" + DigitsText(frame.FrameText, where) + ") = ";
  text += std::to_string(raw);
  text += " -> ";
  AppendGeneral(text, info.Coefficient, decimalSeparator);
  text += " x " + std::to_string(raw) + (info.Offset < 0 ? " - " : " + ");
  AppendGeneral(text, info.Offset < 0 ? -info.Offset : info.Offset, decimalSeparator);
  text += " = ";
  AppendGeneral(text, frame.Values[static_cast<std::size_t>(channel)], decimalSeparator);
  if (!info.Unit.empty()) text += " " + info.Unit;
  return text;
}

}  // namespace kestrovan
