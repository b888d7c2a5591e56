/*
 * Checks ExplainValue, which turns one channel of a decoded frame into text: the bytes it came
 * from, their hex and raw integer, the calibration worked out to the value, and the unit, all with
 * the caller's decimal separator. Each case builds a raw frame, encodes it to log text and decodes
 * it, so the explanation is of a record as the decoder makes it. Further tests cover a frame cut
 * short mid-digit and, over many random frames, check that the printed raw integer and calibration
 * reproduce the stored value exactly.
 */
#include "report/value_explanation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "support/frame_encoder.h"

namespace kestrovan {
namespace {

using testing::EncodeFrame;
using testing::RawFrame;

// Only the well number is set; as the last case shows, its value mod 4 picks the mux slot, which
// decides which channels the frame carries.
RawFrame Slot(int wellNumber) {
  RawFrame raw;
  raw.wellNumber = static_cast<std::uint8_t>(wellNumber);
  return raw;
}

struct ExplanationCase {
  const char* what;
  RawFrame raw;
  int channel;
  char separator;
  const char* expected;
};

// Well number 1 puts the frame in the slot that carries channel 13 (H1); raw 100 shows as 0x0064
// and gives 0.13.
RawFrame WithRadiation() {
  RawFrame raw = Slot(1);
  raw.h1 = 100;
  return raw;
}
RawFrame WithPanelCurrent() {
  RawFrame raw = Slot(4);
  raw.a = 0x0123;
  return raw;
}
// The page field reads byte 15, then 14, then 15 again, so 0x12 and 0x34 give 0x341234.
RawFrame WithPage() {
  RawFrame raw = Slot(0);
  raw.page14 = 0x12;
  raw.page15 = 0x34;
  return raw;
}

class ValueExplanation : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(ValueExplanation, SaysWhereTheValueComesFrom) {
  const ExplanationCase& c = GetParam();
  EXPECT_EQ(ExplainValue(DecodeFrame(EncodeFrame(c.raw)), c.channel, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ValueExplanation,
    ::testing::Values(
        ExplanationCase{"a word sent high byte first", WithRadiation(), 13, '.',
                        "H1 = bytes 8-9 (0x0064) = 100 -> 0.0013 x 100 + 0 = 0.13 \xB5Rad"},
        ExplanationCase{"a word sent low byte first, a negative offset", WithPanelCurrent(), 0, '.',
                        "A = bytes 3-4, low byte first (0x0123) = 291 -> 0.9435 x 291 - 1.81 = "
                        "272.7485 mA"},
        ExplanationCase{"the user's decimal comma", WithPanelCurrent(), 0, ',',
                        "A = bytes 3-4, low byte first (0x0123) = 291 -> 0,9435 x 291 - 1,81 = "
                        "272,7485 mA"},
        ExplanationCase{"one byte, no unit", Slot(7), 26, '.',
                        "Well Number = byte 18 (0x07) = 7 -> 1 x 7 + 0 = 7"},
        ExplanationCase{"the field that reads a byte twice", WithPage(), 24, '.',
                        "Payload Dat Page = bytes 15, 14, 15 (0x341234) = 3412532 -> 1 x 3412532 "
                        "+ 0 = 3412532"},
        ExplanationCase{"a channel of another mux slot", Slot(2), 13, '.',
                        "not in this frame (mux slot 2): carried in frames whose Well Number mod 4 "
                        "is 1"}),
    [](const auto& test) {
      std::string name;
      // Test names keep only the letters and digits of `what`; the unsigned char cast keeps
      // isalnum defined for bytes above 0x7F.
      for (const char* c = test.param.what; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
      }
      return name;
    });

TEST(ValueExplanationOfAFrameCutShort, ShowsTheMissingDigitsAndWhatTheyReadAs) {
  // The frame ends after the first digit of byte 9: H1's low byte is half there.
  const std::string text = EncodeFrame(WithRadiation()).substr(0, 14 + 19);
  const FrameRecord frame = DecodeFrame(text);
  ASSERT_TRUE(frame.Carries(12));  // the Well Number is missing too: slot 0
  // A missing digit prints as '-', and the raw integer is what the digits present read as: 0x006-
  // gives 6.
  EXPECT_EQ(ExplainValue(frame, 12, '.'),
            "H1 = bytes 8-9 (0x006-) = 6 -> 0.0555 x 6 - 15.5772 = -15.2442 mC");
}

// The raw integer and calibration the text shows are really what gave the
// value: coefficient x raw + offset is the frame's value, bit for bit, for
// every channel of many frames.
TEST(ValueExplanationOfAnyFrame, ItsRawIntegerAndCalibrationGiveTheValue) {
  // A fixed seed gives the same 2000 frames on each run, so a failure repeats.
  std::mt19937 random(2009);
  for (int i = 0; i < 2000; ++i) {
    const FrameRecord frame = DecodeFrame(EncodeFrame(testing::RandomRawFrame(random)));
    for (int channel = 0; channel < kChannelCount; ++channel) {
      // A channel outside the frame's slot gets the 'not in this frame' text, which has no raw
      // integer to check.
      if (!frame.Carries(channel)) continue;
      const std::string text = ExplainValue(frame, channel, '.');
      const std::size_t equals = text.find(") = ");
      ASSERT_NE(equals, std::string::npos) << text;
      // The raw integer follows the first ') = ', and strtol stops at the space before '->'.
      const long raw = std::strtol(text.c_str() + equals + 4, nullptr, 10);
      const ChannelInfo& info = DefaultChannels()[static_cast<std::size_t>(channel)];
      // Equality on doubles is exact: coefficient x raw + offset, as printed, must give the very
      // value the frame holds.
      EXPECT_EQ(info.Coefficient * static_cast<double>(raw) + info.Offset,
                frame.Values[static_cast<std::size_t>(channel)])
          << text;
    }
  }
}

}  // namespace
}  // namespace kestrovan
