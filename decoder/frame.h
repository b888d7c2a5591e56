#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/channels.h"

namespace kestrovan {

// A frame line holds this text (the mission's web domain and one blank)
// followed by the frame's bytes as hex digit pairs. Every position in a
// frame text counts from the marker's first character, so byte k of the
// frame is the pair at positions 15 + 2k and 16 + 2k.
inline constexpr std::string_view kFrameMarker = "kestrovan.org ";

struct FrameRecord {
  std::int32_t BusTime = 0;  // on-board time in seconds, a 24-bit field
  std::string FrameText;     // from the marker's first character to the line's end
  std::array<double, kChannelCount> Values{};
  // Its text is a whole frame (CheckFrameText(FrameText).Whole()), as the
  // decoding found it: values of a frame that is not whole are not judged.
  bool Whole = true;

  // Well Number (channel 26) modulo 4: which rotating group the frame carries.
  int MuxSlot() const;
  bool Carries(int channel) const { return CarriesChannel(MuxSlot(), channel); }
};

// A whole frame is the marker followed by 50 hex digits (25 bytes). A frame
// text cut short by the radio, or with other characters among those 50,
// still decodes (missing digits count as nothing, others as 0), but the
// user should know which values to distrust.
inline constexpr int kFrameHexDigits = 50;
struct FrameIntegrity {
  int DigitsPresent = kFrameHexDigits;  // characters present of the 50 after the marker
  // 1-based frame-text positions of the first and last character among them
  // that is not a hex digit; 0 when every one is.
  int FirstNonHex = 0;
  int LastNonHex = 0;
  bool Whole() const { return DigitsPresent == kFrameHexDigits && FirstNonHex == 0; }
};
FrameIntegrity CheckFrameText(std::string_view frameText);

// Decodes a frame text (already cut to start at the marker) into a record
// with its calibrated values. Channels the frame does not carry are 0.
FrameRecord DecodeFrame(std::string_view frameText);
// The same into an existing record, reusing its memory (the batch decoder
// decodes millions of frames into one).
void DecodeFrame(std::string_view frameText, FrameRecord& record);

}  // namespace kestrovan
