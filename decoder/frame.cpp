#include "decoder/frame.h"

#include <algorithm>
#include <cmath>

#include "decoder/hex.h"

namespace kestrovan {

namespace {

// The six raw fields that the rotating channels of a slot are computed from.
enum class RawField { A, B, S, H1, H2, H4 };

struct Calibration {
  int channel;  // the slot is channel % 4
  RawField field;
  double coefficient;
  double offset;  // added after multiplying
};

// Raw status bytes and counters use coefficient 1 and offset 0.
constexpr std::array<Calibration, 24> kCalibrations = {{
    {0, RawField::A, 0.9435, -1.81},
    {4, RawField::B, 0.056, -15.7494},
    {8, RawField::S, 1, 0},
    {12, RawField::H1, 0.0555, -15.5772},
    {16, RawField::H2, 0.0117, -0.02},
    {20, RawField::H4, 2.185, 8.61},
    {1, RawField::A, 0.958, -0.61},
    {5, RawField::B, 0.0556, -15.3723},
    {9, RawField::S, 1, 0},
    {13, RawField::H1, 0.0013, 0},
    {17, RawField::H2, 0.0119, 0.01},
    {21, RawField::H4, 3.3305, 13.55},
    {2, RawField::A, 0.9567, -1},
    {6, RawField::B, 0.0543, -13.8545},
    {10, RawField::S, 1, 0},
    {14, RawField::H1, 0.00513, 0},
    {18, RawField::H2, 0.0119, 0.01},
    {22, RawField::H4, 1, 0},
    {3, RawField::A, 0.9541, -1.74},
    {7, RawField::B, 0.0556, -15.8405},
    {11, RawField::S, 1, 0},
    {15, RawField::H1, -0.026, 1242.064},
    {19, RawField::H2, 0.0059, 0},
    {23, RawField::H4, 1, 0},
}};

double Calibrate(const Calibration& c, std::int32_t raw) {
  return c.coefficient * raw + c.offset;
}

}  // namespace

int FrameRecord::MuxSlot() const {
  return static_cast<int>(std::lround(Values[26])) & 3;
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

FrameRecord DecodeFrame(std::string_view t) {
  FrameRecord r;
  r.FrameText = std::string(t);
  r.BusTime = HexToLong(HexField(t, 19, 17, 15));
  const std::int32_t wellNumber = HexToLong(HexField(t, 51));
  r.Values[26] = wellNumber;

  const int slot = wellNumber % 4;
  std::array<std::int32_t, 6> raw = {
      HexToLong(HexField(t, 23, 21)),  // A: the slot's solar-panel current
      HexToLong(HexField(t, 27, 25)),  // B: the slot's solar-panel temperature
      HexToLong(HexField(t, 29)),      // S: "Health 0" status byte
      HexToLong(HexField(t, 31, 33)),  // H1: "Health 1", the one word sent high byte first
      HexToLong(HexField(t, 37, 35)),  // H2: "Health 2"
      HexToLong(HexField(t, 41, 39)),  // H4: "Health 4"
  };
  for (const Calibration& c : kCalibrations) {
    if (c.channel % 4 == slot) r.Values[c.channel] = Calibrate(c, raw[static_cast<int>(c.field)]);
  }

  // Payload Dat Page: bytes 15, 14 and 15 again, so its value depends only
  // on the frame text and not on anything written before the marker.
  r.Values[24] = HexToLong(HexField(t, 45, 43, 45));
  r.Values[25] = 0.0554 * HexToLong(HexField(t, 49, 47)) - 15.7473;
  r.Values[27] = HexToLong(HexField(t, 55, 53));
  r.Values[28] = HexToLong(HexField(t, 59, 57));
  r.Values[29] = HexToLong(HexField(t, 63, 61));
  return r;
}

}  // namespace kestrovan
