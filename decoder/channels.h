#pragma once

#include <array>
#include <string>

namespace kestrovan {

// Every frame carries 30 channel values; the channel index is the same
// number in the channel table, in a frame's values and in the window's rows.
inline constexpr int kChannelCount = 30;

// The raw fields of a frame that channel values are computed from: six
// words of the rotating group (what they measure depends on the mux slot)
// and six that every frame carries. Where each lies in the frame text is
// the byte map in frame.cpp.
enum class RawField {
  A,   // the slot's solar-panel current
  B,   // the slot's solar-panel temperature
  S,   // the slot's "Health 0" status byte
  H1,  // "Health 1", the one word sent high byte first
  H2,  // "Health 2"
  H4,  // "Health 4"
  PayloadDatPage,
  MedianCrdTemp,
  WellNumber,
  TaosRed,
  TaosGreen,
  TaosBlue,
};
inline constexpr int kRawFieldCount = 12;

// How the window's value box shows a channel: counters, status bytes and
// raw words as whole numbers, measurements with two decimals.
enum class DisplayForm { WholeNumber, TwoDecimals };

// A frame carries a rotating channel only when its mux slot matches.
inline constexpr int kEveryFrame = -1;

// Everything the program knows of one channel. Text is single-byte Latin-1,
// as the logs and reports are: the micro sign of "µRad" is the one byte 0xB5.
struct ChannelInfo {
  std::string Name;           // always 17 characters, blank-padded: the report writes it verbatim
  std::string Unit;           // 0 to 4 characters
  int MuxSlot = kEveryFrame;  // the slot whose frames carry the channel, or kEveryFrame
  RawField Raw = RawField::A;
  // value = Coefficient * raw + Offset, in double precision; raw words and
  // counters are stored unchanged (1, 0).
  double Coefficient = 1;
  double Offset = 0;
  DisplayForm Display = DisplayForm::TwoDecimals;

  // The one rule of what a frame carries: the channel is in every frame, or
  // in the frames of its mux slot.
  // Both comparisons are made (no branch): which channels a frame carries
  // changes from frame to frame, faster than a branch predictor learns.
  bool CarriedIn(int muxSlot) const { return (MuxSlot == kEveryFrame) | (MuxSlot == muxSlot); }
};

using ChannelTable = std::array<ChannelInfo, kChannelCount>;

// The channel table as the satellite defines it. The report lists a frame's
// channels in index order: its six rotating ones, then the six of every frame.
const ChannelTable& DefaultChannels();

// The name without its padding blanks, e.g. "Solar Panel 1".
std::string TrimmedName(const ChannelInfo& channel);

// Channels 24..29 are in every frame; the 24 rotating channels come in four
// groups of six, and a frame carries the group of its mux slot.
inline constexpr int kFirstFixedChannel = 24;
// The Well Number's value modulo 4 is the frame's mux slot.
inline constexpr int kWellNumberChannel = 26;
inline constexpr int kMuxSlots = 4;
int MuxSlotOf(long wellNumber);
bool CarriesChannel(int muxSlot, int channel);

}  // namespace kestrovan
