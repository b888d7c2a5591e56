/*
 * Builds one raw frame with a distinct value in each field, encodes it and decodes it under Well
 * Numbers 4 to 7. Each of the channel table's entries is then checked against a hand-worked sheet:
 * its name, unit, slot, display form, whether each frame carries it, and its calibrated value. A
 * second test ties MuxSlotOf and a decoded frame's MuxSlot to the Well Number modulo 4. The frames
 * travel through testing::EncodeFrame and DecodeFrame, so the encoder and the decoder are checked
 * together.
 */
#include "decoder/channels.h"

#include <gtest/gtest.h>

#include "decoder/frame.h"
#include "support/frame_encoder.h"

namespace kestrovan {
namespace {

// Raw fields with distinct values, so that a channel reading the wrong field
// or the wrong calibration shows.
testing::RawFrame KnownRawFrame(std::uint8_t wellNumber) {
  testing::RawFrame raw;
  // BusTime is not among the channels checked here.
  raw.busTime = 1203408;
  raw.a = 1000;
  raw.b = 2000;
  raw.s = 42;
  raw.h1 = 256;
  raw.h2 = 512;
  raw.h4 = 16;
  // Channel 24 is expected as 0x341234: page15, page14, then page15 again.
  raw.page14 = 0x12;
  raw.page15 = 0x34;
  raw.median = 700;
  raw.wellNumber = wellNumber;
  raw.red = 17;
  // Green at 256 and blue at 255 come back as the same numbers in channels 28 and 29.
  raw.green = 256;
  raw.blue = 255;
  return raw;
}

struct ChannelCase {
  int channel;
  const char* name;
  const char* unit;
  int slot;      // kEveryFrame for the six of every frame
  double value;  // the calibrated value of KnownRawFrame, worked out by hand
  DisplayForm display;
};

// Short names for the two display forms in the sheet below.
constexpr DisplayForm kWhole = DisplayForm::WholeNumber;
constexpr DisplayForm kDecimals = DisplayForm::TwoDecimals;

// The satellite's calibration sheet, one row per channel.
const ChannelCase kChannelCases[] = {
    {0, "Solar Panel 1    ", "mA", 0, 941.69, kDecimals},
    {1, "Solar Panel 2    ", "mA", 1, 957.39, kDecimals},
    {2, "Solar Panel 3    ", "mA", 2, 955.7, kDecimals},
    {3, "Solar Panel 4    ", "mA", 3, 952.36, kDecimals},
    {4, "Solar Panel 1    ", "C", 0, 96.2506, kDecimals},
    {5, "Solar Panel 2    ", "C", 1, 95.8277, kDecimals},
    {6, "Solar Panel 3    ", "C", 2, 94.7455, kDecimals},
    {7, "Solar Panel 4    ", "C", 3, 95.3595, kDecimals},
    {8, "Bus Pow Port Stat", "", 0, 42, kWhole},
    {9, "Startup Counter  ", "", 1, 42, kWhole},
    {10, "SC to Ground ID  ", "", 2, 42, kWhole},
    {11, "Experiment Phase ", "", 3, 42, kWhole},
    {12, "Payload 1 Temp   ", "mC", 0, -1.3692, kDecimals},
    {13, "Radiation Value  ", "\xB5Rad", 1, 0.3328, kDecimals},
    {14, "MHX Current    * ", "mA", 2, 1.31328, kDecimals},
    {15, "MHX Voltage    * ", "V", 3, 1235.408, kDecimals},
    {16, "Battery Voltage  ", "V", 0, 5.9704, kDecimals},
    {17, "COMM Voltage     ", "V", 1, 6.1028, kDecimals},
    {18, "Sensor Voltage   ", "V", 2, 6.1028, kDecimals},
    {19, "Bus Voltage      ", "V", 3, 3.0208, kDecimals},
    {20, "Payload Heater I ", "mA", 0, 43.57, kDecimals},
    {21, "Payload Curr     ", "mA", 1, 66.838, kDecimals},
    {22, "Bus Data Page    ", "", 2, 16, kWhole},
    {23, "RegFile Wrap Cnt ", "", 3, 16, kWhole},
    {24, "Payload Dat Page ", "", kEveryFrame, 0x341234, kWhole},
    {25, "Median Crd Temp  ", "C", kEveryFrame, 23.0327, kDecimals},
    {26, "Well Number      ", "", kEveryFrame, -1, kWhole},  // the frame's own Well Number
    {27, "TAOS Red LED     ", "", kEveryFrame, 17, kDecimals},
    {28, "TAOS Green LED   ", "", kEveryFrame, 256, kDecimals},
    {29, "TAOS Blue LED    ", "", kEveryFrame, 255, kDecimals},
};

TEST(ChannelTable, EveryChannelDecodesToItsKnownValueInTheFramesThatCarryIt) {
  // The sheet must list every channel exactly once.
  ASSERT_EQ(std::size(kChannelCases), static_cast<std::size_t>(kChannelCount));
  const ChannelTable& table = DefaultChannels();
  for (const ChannelCase& c : kChannelCases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel));
    const ChannelInfo& info = table[static_cast<std::size_t>(c.channel)];
    EXPECT_EQ(info.Name, c.name);
    // Every name is padded to 17 characters.
    EXPECT_EQ(info.Name.size(), 17u);
    EXPECT_EQ(info.Unit, c.unit);
    EXPECT_EQ(info.MuxSlot, c.slot);
    EXPECT_EQ(info.Display, c.display);
    // Well Numbers 4..7 give slots 0..3; every frame carries the fixed six.
    for (std::uint8_t wellNumber = 4; wellNumber < 8; ++wellNumber) {
      const FrameRecord frame = DecodeFrame(testing::EncodeFrame(KnownRawFrame(wellNumber)));
      // For example, Well Number 5 gives slot 1. That frame carries channels 1, 5, 9, 13, 17 and
      // 21, and the six fixed ones.
      const bool carried = c.slot == kEveryFrame || c.slot == wellNumber % 4;
      EXPECT_EQ(frame.Carries(c.channel), carried) << "Well Number " << int{wellNumber};
      // Channel 26 is compared with the frame's Well Number itself, not with the sheet's value.
      const double expected = c.channel == kWellNumberChannel ? wellNumber : c.value;
      // A channel that the frame does not carry must read exactly 0.
      EXPECT_NEAR(frame.Values[static_cast<std::size_t>(c.channel)], carried ? expected : 0.0, 1e-9)
          << "Well Number " << int{wellNumber};
    }
  }
}

TEST(ChannelTable, MuxSlotIsTheWellNumberModuloFour) {
  for (const auto& [wellNumber, slot] :
       {std::pair{0, 0}, {3, 3}, {4, 0}, {5, 1}, {254, 2}, {255, 3}}) {
    EXPECT_EQ(MuxSlotOf(wellNumber), slot);
    testing::RawFrame raw;
    raw.wellNumber = static_cast<std::uint8_t>(wellNumber);
    // A decoded frame agrees with MuxSlotOf.
    EXPECT_EQ(DecodeFrame(testing::EncodeFrame(raw)).MuxSlot(), slot);
  }
}

}  // namespace
}  // namespace kestrovan
