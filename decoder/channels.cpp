/*
 * Holds the satellite's channel table and the rules built on it. A frame's mux slot comes from its
 * Well Number, and a channel is in the frame when its table entry is fixed or names that slot.
 */
#include "decoder/channels.h"

namespace kestrovan {

// The table is a function-local static, built on the first call and shared by every later one.
const ChannelTable& DefaultChannels() {
  using enum RawField;
  // Short names that keep the table rows to one line each.
  constexpr DisplayForm kWhole = DisplayForm::WholeNumber;
  constexpr DisplayForm kDecimals = DisplayForm::TwoDecimals;
  // Name, unit, carried in slot, raw field, coefficient, offset, display form.
  static const ChannelTable table = {{
      {"Solar Panel 1    ", "mA", 0, A, 0.9435, -1.81, kDecimals},
      {"Solar Panel 2    ", "mA", 1, A, 0.958, -0.61, kDecimals},
      {"Solar Panel 3    ", "mA", 2, A, 0.9567, -1, kDecimals},
      {"Solar Panel 4    ", "mA", 3, A, 0.9541, -1.74, kDecimals},
      {"Solar Panel 1    ", "C", 0, B, 0.056, -15.7494, kDecimals},
      {"Solar Panel 2    ", "C", 1, B, 0.0556, -15.3723, kDecimals},
      {"Solar Panel 3    ", "C", 2, B, 0.0543, -13.8545, kDecimals},
      {"Solar Panel 4    ", "C", 3, B, 0.0556, -15.8405, kDecimals},
      {"Bus Pow Port Stat", "", 0, S, 1, 0, kWhole},
      {"Startup Counter  ", "", 1, S, 1, 0, kWhole},
      {"SC to Ground ID  ", "", 2, S, 1, 0, kWhole},
      {"Experiment Phase ", "", 3, S, 1, 0, kWhole},
      {"Payload 1 Temp   ", "mC", 0, H1, 0.0555, -15.5772, kDecimals},
      {"Radiation Value  ", "\xB5Rad", 1, H1, 0.0013, 0, kDecimals},
      {"MHX Current    * ", "mA", 2, H1, 0.00513, 0, kDecimals},
      {"MHX Voltage    * ", "V", 3, H1, -0.026, 1242.064, kDecimals},
      {"Battery Voltage  ", "V", 0, H2, 0.0117, -0.02, kDecimals},
      {"COMM Voltage     ", "V", 1, H2, 0.0119, 0.01, kDecimals},
      {"Sensor Voltage   ", "V", 2, H2, 0.0119, 0.01, kDecimals},
      {"Bus Voltage      ", "V", 3, H2, 0.0059, 0, kDecimals},
      {"Payload Heater I ", "mA", 0, H4, 2.185, 8.61, kDecimals},
      {"Payload Curr     ", "mA", 1, H4, 3.3305, 13.55, kDecimals},
      {"Bus Data Page    ", "", 2, H4, 1, 0, kWhole},
      {"RegFile Wrap Cnt ", "", 3, H4, 1, 0, kWhole},
      {"Payload Dat Page ", "", kEveryFrame, PayloadDatPage, 1, 0, kWhole},
      {"Median Crd Temp  ", "C", kEveryFrame, MedianCrdTemp, 0.0554, -15.7473, kDecimals},
      {"Well Number      ", "", kEveryFrame, WellNumber, 1, 0, kWhole},
      // The LED counts are whole numbers but shown with two decimals, as the
      // window always has.
      {"TAOS Red LED     ", "", kEveryFrame, TaosRed, 1, 0, kDecimals},
      {"TAOS Green LED   ", "", kEveryFrame, TaosGreen, 1, 0, kDecimals},
      {"TAOS Blue LED    ", "", kEveryFrame, TaosBlue, 1, 0, kDecimals},
  }};
  // Callers keep the reference; the table lives until the program ends.
  return table;
}

std::string TrimmedName(const ChannelInfo& channel) {
  // A name made only of blanks has no non-blank character and gives the empty string.
  const auto end = channel.Name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : channel.Name.substr(0, end + 1);
}

// For example, Well Number 6 gives 6 & 3 = 2, the third rotating group. This matches modulo 4
// because kMuxSlots is a power of two.
int MuxSlotOf(long wellNumber) {
  // The Well Number is one byte, never negative; & keeps any input in 0..3.
  return static_cast<int>(wellNumber & (kMuxSlots - 1));
}

// A channel number outside 0..29 is carried by no frame and is never used as a table index.
bool CarriesChannel(int muxSlot, int channel) {
  if (channel < 0 || channel >= kChannelCount) return false;
  // This goes through the same CarriedIn rule that DecodeFrame applies.
  return DefaultChannels()[static_cast<std::size_t>(channel)].CarriedIn(muxSlot);
}

}  // namespace kestrovan
