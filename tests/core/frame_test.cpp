/*
 * Checks DecodeFrame on a worked example, on a marker with no digits, and on frames built for each
 * slot. It also checks short frames, characters that are not hex, and the three bytes of Payload
 * Dat Page. CheckFrameText is checked on how many digits are present, on where non-hex characters
 * start and end, and on whether a frame is whole. Each frame's Whole flag must agree with it,
 * including for every byte value placed at one position.
 */
#include "decoder/frame.h"

#include <gtest/gtest.h>

#include <map>

#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::kExampleFrame;

TEST(DecodeFrame, WorkedExample) {
  const FrameRecord r = DecodeFrame(kExampleFrame);
  // The frame's text is kept as given.
  EXPECT_EQ(r.FrameText, kExampleFrame);
  EXPECT_EQ(r.BusTime, 60);
  EXPECT_EQ(r.MuxSlot(), 1);
  // The 12 channels of slot 1 and the fixed six, each with its calibrated value.
  const std::map<int, double> expected = {{1, -0.61}, {5, -15.3723}, {9, 3},    {13, 0.13},
                                          {17, 0.01}, {21, 13.55},   {24, 0},   {25, -15.7473},
                                          {26, 5},    {27, 1},       {28, 256}, {29, 255}};
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const auto it = expected.find(channel);
    // Channels of the other three slots are not in this frame and stay 0.
    EXPECT_NEAR(r.Values[channel], it == expected.end() ? 0.0 : it->second, 1e-12) << channel;
    EXPECT_EQ(r.Carries(channel), it != expected.end()) << channel;
  }
}

TEST(DecodeFrame, MarkerWithNothingAfterItIsSlotZeroWithOffsetsOnly) {
  const FrameRecord r = DecodeFrame("kestrovan.org ");
  EXPECT_EQ(r.BusTime, 0);
  EXPECT_EQ(r.MuxSlot(), 0);
  // With every raw field 0, each calibrated channel shows its offset. For example, channel 0 is
  // 0.9435 * 0 - 1.81 = -1.81.
  const std::map<int, double> expected = {{0, -1.81},  {4, -15.7494}, {12, -15.5772},
                                          {16, -0.02}, {20, 8.61},    {25, -15.7473}};
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const auto it = expected.find(channel);
    EXPECT_DOUBLE_EQ(r.Values[channel], it == expected.end() ? 0.0 : it->second) << channel;
  }
}

// Raw words A=1000, B=2000, S=42, H1=256 (sent high byte first), H2=512,
// H4=16, in a frame whose Well Number selects the slot.
std::string SlotFrame(int wellNumber) {
  char well[16];
  // Two uppercase hex digits, so 255 becomes FF.
  std::snprintf(well, sizeof well, "%02X", wellNumber);
  // Six digits of BusTime, then the words, the Well Number and twelve zeros: 50 digits in all, the
  // length of a whole frame.
  return std::string("kestrovan.org 000000") + "E803" + "D007" + "2A" + "0100" + "0002" + "1000" +
         "0000" + "0000" + well + "000000000000";
}

struct SlotCase {
  int wellNumber;
  int slot;
  std::array<double, 6> values;  // channels slot, slot+4, ..., slot+20
};

TEST(DecodeFrame, WritesExactlyTheSixCalibratedChannelsOfTheSlot) {
  const SlotCase cases[] = {
      {0, 0, {941.69, 96.2506, 42, -1.3692, 5.9704, 43.57}},
      {1, 1, {957.39, 95.8277, 42, 0.3328, 6.1028, 66.838}},
      {2, 2, {955.7, 94.7455, 42, 1.31328, 6.1028, 16}},
      {3, 3, {952.36, 95.3595, 42, 1235.408, 3.0208, 16}},
      {4, 0, {941.69, 96.2506, 42, -1.3692, 5.9704, 43.57}},
      {255, 3, {952.36, 95.3595, 42, 1235.408, 3.0208, 16}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE("Well Number " + std::to_string(c.wellNumber));
    const FrameRecord r = DecodeFrame(SlotFrame(c.wellNumber));
    EXPECT_EQ(r.MuxSlot(), c.slot);
    // Channel 26 is the Well Number itself, with no calibration.
    EXPECT_EQ(r.Values[26], c.wellNumber);
    // channel % 4 picks the slot and channel / 4 picks the entry in values. For example, slot 2
    // gives channels 2, 6, 10, 14, 18 and 22.
    for (int channel = 0; channel < kFirstFixedChannel; ++channel) {
      const double expected =
          channel % 4 == c.slot ? c.values[static_cast<std::size_t>(channel / 4)] : 0.0;
      EXPECT_NEAR(r.Values[channel], expected, 1e-9) << "channel " << channel;
    }
  }
}

TEST(DecodeFrame, ShortFrameReadsMissingPairsAsNothing) {
  // Ends inside word A: its low byte 0x10 is all there is.
  const FrameRecord r = DecodeFrame("kestrovan.org 3C000010");
  // The first three bytes, 3C 00 00, are read low byte first: 0x3C = 60.
  EXPECT_EQ(r.BusTime, 60);
  EXPECT_EQ(r.MuxSlot(), 0);
  // The single byte 0x10 = 16 is calibrated as a whole word would be.
  EXPECT_DOUBLE_EQ(r.Values[0], 0.9435 * 16 - 1.81);
  // A frame cut after one digit of a pair keeps that digit.
  EXPECT_EQ(DecodeFrame("kestrovan.org 3").BusTime, 3);
}

TEST(DecodeFrame, NonHexCharactersCountAsZero) {
  // The two x characters read as 0, leaving BusTime 0x3C.
  EXPECT_EQ(DecodeFrame("kestrovan.org 3Cxx00").BusTime, 0x3C);
  // A NUL byte and 0xFF also count as 0. The literal is split so that the escape \xff does not run
  // on into the digits 01.
  EXPECT_EQ(DecodeFrame("kestrovan.org 3C\x00\xff"
                        "01")
                .BusTime,
            0x3C);
}

TEST(DecodeFrame, PayloadDatPageUsesBytesFifteenFourteenFifteen) {
  // The marker takes 14 characters, so byte k of the frame starts at position 14 + 2k.
  std::string frame = "kestrovan.org " + std::string(50, '0');
  // Byte 14 = AB, byte 15 = CD.
  frame.replace(14 + 28, 4, "ABCD");  // byte 14 = AB, byte 15 = CD
  // Byte 15 is the high byte, byte 14 the middle one and byte 15 again the low one: 0xCDABCD.
  EXPECT_EQ(DecodeFrame(frame).Values[24], 0xCDABCD);
}

TEST(CheckFrameText, TellsShortAndNonHexFramesFromWholeOnes) {
  // The marker followed by exactly 50 hex digits.
  const std::string whole = "kestrovan.org " + std::string(50, 'a');
  struct Case {
    std::string text;
    int digitsPresent, firstNonHex, lastNonHex;
    bool whole;
  };
  // DigitsPresent counts the characters within the 50-digit span, hex or not: 52 characters of
  // text give 38. Non-hex positions are 1-based over the whole text, and 0 when there are none.
  // For example, ZZ at indexes 32 and 33 gives 33 to 34.
  const Case cases[] = {
      {whole, 50, 0, 0, true},
      {whole + " trailing words kestrovan.org 00", 50, 0, 0,
       true},  // beyond the 25 bytes: not read
      {"kestrovan.org ", 0, 0, 0, false},
      {whole.substr(0, 52), 38, 0, 0, false},
      {whole.substr(0, 32) + "ZZ" + whole.substr(34), 50, 33, 34, false},
      {whole.substr(0, 63) + "g", 50, 64, 64, false},
      {"kestrovan.org 3C Z", 4, 17, 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FrameIntegrity integrity = CheckFrameText(c.text);
    EXPECT_EQ(integrity.DigitsPresent, c.digitsPresent);
    EXPECT_EQ(integrity.FirstNonHex, c.firstNonHex);
    EXPECT_EQ(integrity.LastNonHex, c.lastNonHex);
    // A frame is whole here only with 50 digits present and no non-hex character.
    EXPECT_EQ(integrity.Whole(), c.whole);
    // The decoded record knows it too, found while its digits were read.
    EXPECT_EQ(DecodeFrame(c.text).Whole, c.whole);
  }
  // Every byte value placed at index 40, inside the digits, must give the same Whole from
  // DecodeFrame as from CheckFrameText.
  for (int c = 0; c < 256; ++c) {
    std::string text = whole;
    text[40] = static_cast<char>(c);
    EXPECT_EQ(DecodeFrame(text).Whole, CheckFrameText(text).Whole()) << c;
  }
}

}  // namespace
}  // namespace kestrovan
