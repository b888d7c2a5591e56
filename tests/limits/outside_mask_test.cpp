#include "limits/outside_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "decoder/channels.h"

namespace kestrovan {
namespace {

using Numbers = std::array<double, kChannelCount>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint32_t OneByOne(const Numbers& values, const Numbers& low, const Numbers& high) {
  std::uint32_t outside = 0;
  for (int k = 0; k < kChannelCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    if (!(values[at] >= low[at] && values[at] <= high[at])) outside |= 1U << k;
  }
  return outside;
}

// Both ways of asking must give the answer of one comparison a channel,
// whatever channel the value sits in (each lane of each step).
TEST(OutsideMask, BothWaysAnswerAsOneComparisonAChannel) {
  struct Case {
    double value, low, high;
    bool outside;
  };
  const Case cases[] = {
      {5.0, 1.0, 9.0, false},   {1.0, 1.0, 9.0, false},      {9.0, 1.0, 9.0, false},
      {0.999, 1.0, 9.0, true},  {9.001, 1.0, 9.0, true},     {kNaN, 1.0, 9.0, true},
      {kInf, 1.0, 9.0, true},   {-kInf, -kInf, kInf, false}, {kInf, kInf, -kInf, true},
      {0.0, kInf, -kInf, true}, {-0.0, 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      Numbers values{}, low{}, high{};
      low.fill(-1.0);
      high.fill(1.0);
      const auto at = static_cast<std::size_t>(channel);
      values[at] = c.value;
      low[at] = c.low;
      high[at] = c.high;
      const std::uint32_t expected = c.outside ? 1U << channel : 0U;
      SCOPED_TRACE(testing::Message()
                   << c.value << " in [" << c.low << ", " << c.high << "], channel " << channel);
      EXPECT_EQ(OutsideMaskTwoAtOnce(values.data(), low.data(), high.data()), expected);
      EXPECT_EQ(FastestOutsideMask()(values.data(), low.data(), high.data()), expected);
    }
  }
}

TEST(OutsideMask, RandomFramesAgreeWithOneComparisonAChannel) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> number(-10.0, 10.0);
  for (int round = 0; round < 2000; ++round) {
    Numbers values{}, low{}, high{};
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = random() % 17 == 0 ? kNaN : number(random);
      low[k] = number(random);
      high[k] = low[k] + std::fabs(number(random));
    }
    const std::uint32_t expected = OneByOne(values, low, high);
    ASSERT_EQ(OutsideMaskTwoAtOnce(values.data(), low.data(), high.data()), expected);
    ASSERT_EQ(FastestOutsideMask()(values.data(), low.data(), high.data()), expected);
  }
}

}  // namespace
}  // namespace kestrovan
