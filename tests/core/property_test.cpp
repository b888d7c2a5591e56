// Properties over many random frames and logs.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "decoder/hex.h"
#include "decoder/raw_fields.h"
#include "report/number_format.h"
#include "report/report_writer.h"
#include "report/tlm_report.h"
#include "support/frame_encoder.h"
#include "support/frame_recorder.h"
#include "support/test_files.h"

namespace kestrovan {
namespace {

using testing::EncodeFrame;
using testing::RawFrame;

RawFrame RandomFrame(std::mt19937& random) {
  return testing::RandomRawFrame(random);
}

// Per slot, the raw field and the calibration of each carried rotating
// channel, as the satellite's handbook gives them.
struct Calibration {
  std::uint16_t RawFrame::*field;
  double coefficient, offset;
};
const Calibration kBySlotAndGroup[4][5] = {
    {{&RawFrame::a, 0.9435, -1.81},
     {&RawFrame::b, 0.056, -15.7494},
     {&RawFrame::h1, 0.0555, -15.5772},
     {&RawFrame::h2, 0.0117, -0.02},
     {&RawFrame::h4, 2.185, 8.61}},
    {{&RawFrame::a, 0.958, -0.61},
     {&RawFrame::b, 0.0556, -15.3723},
     {&RawFrame::h1, 0.0013, 0},
     {&RawFrame::h2, 0.0119, 0.01},
     {&RawFrame::h4, 3.3305, 13.55}},
    {{&RawFrame::a, 0.9567, -1},
     {&RawFrame::b, 0.0543, -13.8545},
     {&RawFrame::h1, 0.00513, 0},
     {&RawFrame::h2, 0.0119, 0.01},
     {&RawFrame::h4, 1, 0}},
    {{&RawFrame::a, 0.9541, -1.74},
     {&RawFrame::b, 0.0556, -15.8405},
     {&RawFrame::h1, -0.026, 1242.064},
     {&RawFrame::h2, 0.0059, 0},
     {&RawFrame::h4, 1, 0}},
};
// Channel group of each calibration column: slot + 4 * group.
const int kGroups[5] = {0, 1, 3, 4, 5};

TEST(Property, DecodingAnEncodedFrameGivesItsFieldsBack) {
  std::mt19937 random(2009);
  for (int round = 0; round < 5000; ++round) {
    const RawFrame raw = RandomFrame(random);
    const FrameRecord frame = DecodeFrame(EncodeFrame(raw, round % 2 == 1));
    const int slot = raw.wellNumber % 4;
    SCOPED_TRACE(EncodeFrame(raw));
    ASSERT_EQ(frame.BusTime, static_cast<std::int32_t>(raw.busTime));
    ASSERT_EQ(frame.MuxSlot(), slot);
    ASSERT_EQ(frame.Values[26], raw.wellNumber);
    ASSERT_EQ(frame.Values[8 + slot], raw.s);
    for (int column = 0; column < 5; ++column) {
      const Calibration& c = kBySlotAndGroup[slot][column];
      const double value = frame.Values[static_cast<std::size_t>(slot + 4 * kGroups[column])];
      ASSERT_EQ(std::lround((value - c.offset) / c.coefficient), raw.*c.field)
          << "column " << column;
    }
    ASSERT_EQ(frame.Values[24], (raw.page15 << 16) | (raw.page14 << 8) | raw.page15);
    ASSERT_EQ(std::lround((frame.Values[25] + 15.7473) / 0.0554), raw.median);
    ASSERT_EQ(frame.Values[27], raw.red);
    ASSERT_EQ(frame.Values[28], raw.green);
    ASSERT_EQ(frame.Values[29], raw.blue);
    for (int channel = 0; channel < kFirstFixedChannel; ++channel) {
      if (channel % 4 != slot) {
        ASSERT_EQ(frame.Values[static_cast<std::size_t>(channel)], 0.0);
      }
    }
  }
}

TEST(Property, ReportOfALogIsTheHeaderAndTheBlocksOfItsFrames) {
  std::mt19937 random(30052009);
  const std::string noise[] = {"# comment", "", "APRS>BEACON kestrovan.or", "\t"};
  const std::string endings[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 20; ++round) {
    testing::TempDir dir;
    std::string log, expected = ReportHeader();
    const int frames = static_cast<int>(random() % 40);
    for (int i = 0; i < frames; ++i) {
      log += noise[random() % 4] + endings[random() % 3];
      const std::string frame = EncodeFrame(RandomFrame(random));
      log += "12:00:" + std::to_string(i) + " " + frame + endings[random() % 3];
      expected += FrameBlock(DecodeFrame(frame), DefaultChannels(), ',');
    }
    testing::WriteFile(dir.File("log.txt"), log);
    testing::FrameRecorder recorder;
    ReportWriter writer(DefaultChannels(), 999, ',');
    DecodeLogFile(BytePath(dir.File("log.txt")), {&recorder, &writer});
    ASSERT_EQ(recorder.FrameCount(), frames);
    ASSERT_EQ(testing::ReadFile(dir.File("log.tlm")), expected);
  }
}

// Reading a frame's fields at once from its bytes gives what reading each
// field from its text gives, for whole frames with any characters among the
// digits (other characters count as 0), longer lines and frames cut short.
TEST(Property, AllFieldsAtOnceAreTheFieldsReadOneByOne) {
  std::mt19937 random(1312);
  const std::string characters = "0123456789ABCDEFabcdef G\xB5-";
  for (int round = 0; round < 20000; ++round) {
    std::string text(kFrameMarker);
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) text += characters[random() % characters.size()];
    const FrameFields fields = ReadFrameFields(text);
    SCOPED_TRACE(text);
    ASSERT_EQ(fields.BusTime, HexFieldValue(text, kBusTimePositions.Span()));
    for (int f = 0; f < kRawFieldCount; ++f) {
      ASSERT_EQ(fields.Raw[static_cast<std::size_t>(f)],
                RawFieldValue(text, static_cast<RawField>(f)))
          << RawFieldName(static_cast<RawField>(f));
    }
  }
}

// "%.15G" by definition: rounded to 15 significant digits by the C++ library.
std::string RoundedGeneral(double value, char separator) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& c : text) c = c == 'e' ? 'E' : c == '.' ? separator : c;
  return text;
}

TEST(FormatGeneralProperty, AgreesWithRoundingToFifteenDigits) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1e15,
                                -1e15,
                                999999999999999.0,
                                1e15 - 0.5,
                                1e-4,
                                1e-5,
                                0.0001234,
                                9.99999999999999e14,
                                0.1,
                                0.2 + 0.1,
                                1.0 / 3,
                                2.0 / 3,
                                5e-324,
                                1.7976931348623157e308,
                                123456789012345.6,
                                0.30000000000000004,
                                1e16,
                                1e21,
                                1e-300,
                                4.35,
                                -1234.56};
  std::mt19937_64 random(20090530);
  for (int i = 0; i < 200000; ++i) {
    // Any finite double, by its bits.
    double bits;
    const std::uint64_t pattern = random();
    std::memcpy(&bits, &pattern, sizeof bits);
    if (std::isfinite(bits)) values.push_back(bits);
    // The values the report really writes: a calibration of a raw word.
    const auto raw = static_cast<std::int32_t>(random() & 0xFFFFFF);
    values.push_back(0.0554 * raw - 15.7473);
    values.push_back(-0.026 * (raw & 0xFFFF) + 1242.064);
    values.push_back(0.00513 * (raw & 0xFFFF));
    // Short decimals, and numbers near a power of ten.
    values.push_back(static_cast<double>(raw % 100000) /
                     std::pow(10.0, static_cast<int>(random() % 20)));
    values.push_back(std::pow(10.0, static_cast<int>(random() % 40) - 20) *
                     (1 - 1e-16 * (random() % 5)));
  }
  for (const double value : values) {
    for (const char separator : {'.', ','}) {
      ASSERT_EQ(FormatGeneral(value, separator), RoundedGeneral(value, separator))
          << "bits " << std::hexfloat << value;
    }
  }
}

// Values where a general-form writer goes wrong: halfway between two
// 15-digit decimals and a few ulps either side (ties go to the even digit),
// the ends of each decimal scale (where the exponent form starts, and where
// rounding carries into the next power of ten), subnormals, infinities and
// NaN; each also negated.
TEST(FormatGeneralProperty, AgreesAtRoundingTiesAndScaleEdges) {
  std::vector<double> values = {
      100000000000000.5,  // a tie, even: stays
      100000000000001.5,  // a tie, odd: rounds up
      999999999999998.5,  // a tie below 10^15, even: stays
      999999999999999.5,  // a tie that carries into 1E+15
      999999999999999.4,  // and just below it
      0.5,
      2.5e-5,
      9.999999999999995,
      9.9999999999999953e-5,
      1e-5,
      std::nextafter(1e-5, 0.0),
      std::nextafter(1e-5, 1.0),
      0.0001,
      std::nextafter(0.0001, 0.0),
      std::nextafter(1e15, 0.0),
      1e15,
      std::nextafter(1e15, 2e15),
      2.2250738585072014e-308,  // the smallest normal double
      2.2250738585072009e-308,  // the largest subnormal
      4.9406564584124654e-324,
      1.23456789012345e-310,
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      16614.1685,
      -0.8665,
  };
  std::mt19937_64 random(13122026);
  for (int i = 0; i < 100000; ++i) {
    // A random 15-digit decimal and a half at every scale the report meets:
    // as near to a tie as doubles come.
    const int exponent = static_cast<int>(random() % 26) - 7;  // 1e-7 .. 1e18
    const std::uint64_t digits = 100'000'000'000'000 + random() % 900'000'000'000'000;
    char text[64];
    std::snprintf(text, sizeof text, "%llu5e%d", static_cast<unsigned long long>(digits),
                  exponent - 15);
    double tie = 0;
    std::from_chars(text, text + std::strlen(text), tie);
    for (int ulps = -2; ulps <= 2; ++ulps) {
      double near = tie;
      for (int k = 0; k < std::abs(ulps); ++k) near = std::nextafter(near, ulps < 0 ? 0.0 : 1e300);
      values.push_back(near);
    }
    // A power of ten and its neighbours.
    const double power = std::pow(10.0, static_cast<int>(random() % 30) - 10);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, 1e300));
    // Any mantissa at a scale of the report's values (2^-20 .. 2^52).
    const double scaled =
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 73) - 73);
    values.push_back(scaled);
  }
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  for (const double value : values) {
    for (const char separator : {'.', ','}) {
      ASSERT_EQ(FormatGeneral(value, separator), RoundedGeneral(value, separator))
          << "bits " << std::hexfloat << value;
    }
  }
}

}  // namespace
}  // namespace kestrovan
