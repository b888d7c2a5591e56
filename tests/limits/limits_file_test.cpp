// The limits file: every accepted form, and every mistake with its place.
#include "limits/limits_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrovan {
namespace {

constexpr int kBattery = 16;  // battery_voltage
constexpr int kPortStat = 8;  // bus_pow_port_stat

LimitsRead Parse(const std::string& text) {
  return ParseLimits(text, BytePath("conf/limits.toml"));
}

bool Same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

struct Accepted {
  const char* name;
  const char* text;
  int channel;
  LimitRange red;
  LimitRange yellow;
  int persistence;
};

TEST(LimitsFile, AcceptsEachForm) {
  const double n = kNoBound;
  const Accepted cases[] = {
      {"both ranges",
       "[battery_voltage]\nred = [6.0, 8.6]\nyellow = [6.6, 8.3]\n",
       kBattery,
       {6.0, 8.6},
       {6.6, 8.3},
       1},
      {"whole numbers", "[battery_voltage]\nred = [6, 9]\n", kBattery, {6, 9}, {n, n}, 1},
      {"nan leaves a bound out",
       "[battery_voltage]\nred = [nan, 8.6]\n",
       kBattery,
       {n, 8.6},
       {n, n},
       1},
      {"one bound alone",
       "[battery_voltage]\nred_high = 8.6\nyellow_low = 6.6\n",
       kBattery,
       {n, 8.6},
       {6.6, n},
       1},
      {"both bounds alone",
       "[battery_voltage]\nred_low = 6\nred_high = 8.6\n",
       kBattery,
       {6, 8.6},
       {n, n},
       1},
      {"yellow alone", "[battery_voltage]\nyellow = [6.6, 8.3]\n", kBattery, {n, n}, {6.6, 8.3}, 1},
      {"persistence",
       "[battery_voltage]\nred = [6, 9]\npersistence = 3\n",
       kBattery,
       {6, 9},
       {n, n},
       3},
      {"the largest persistence",
       "[battery_voltage]\nred = [6, 9]\npersistence = 1000000\n",
       kBattery,
       {6, 9},
       {n, n},
       1000000},
      {"channel number as bare key", "[16]\nred = [6, 9]\n", kBattery, {6, 9}, {n, n}, 1},
      {"channel number 0", "[0]\nred = [6, 9]\n", 0, {6, 9}, {n, n}, 1},
      {"channel number quoted", "[\"16\"]\nred = [6, 9]\n", kBattery, {6, 9}, {n, n}, 1},
      {"dotted keys", "battery_voltage.red = [6, 9]\n", kBattery, {6, 9}, {n, n}, 1},
      {"yellow on red's bound",
       "[battery_voltage]\nred = [6, 9]\nyellow = [6, 9]\n",
       kBattery,
       {6, 9},
       {6, 9},
       1},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.name);
    const LimitsRead read = Parse(c.text);
    ASSERT_EQ(read.Problem, LimitsProblem::None) << read.Error;
    ASSERT_TRUE(read.Limits);
    EXPECT_EQ(read.Limits->FileName, "limits.toml");
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(read.Limits->Channels[static_cast<std::size_t>(channel)].Checked,
                channel == c.channel);
    }
    const ChannelLimits& l = read.Limits->Channels[static_cast<std::size_t>(c.channel)];
    EXPECT_TRUE(Same(l.Red.Low, c.red.Low) && Same(l.Red.High, c.red.High))
        << l.Red.Low << " " << l.Red.High;
    EXPECT_TRUE(Same(l.Yellow.Low, c.yellow.Low) && Same(l.Yellow.High, c.yellow.High))
        << l.Yellow.Low << " " << l.Yellow.High;
    EXPECT_EQ(l.Persistence, c.persistence);
  }
}

TEST(LimitsFile, ReadsExpectedValuesAndSeveralChannels) {
  const LimitsRead read =
      Parse("[bus_pow_port_stat]\nexpected = [0, 31]\n\n[solar_panel_1_temp]\nred = [-40, 85]\n");
  ASSERT_EQ(read.Problem, LimitsProblem::None) << read.Error;
  EXPECT_EQ(read.Limits->Channels[kPortStat].Expected, (std::vector<double>{0, 31}));
  EXPECT_TRUE(read.Limits->Channels[4].Checked);  // the panel's temperature, not its current
  EXPECT_FALSE(read.Limits->Channels[0].Checked);
  EXPECT_TRUE(Parse("").Limits);  // an empty file checks nothing
}

struct Refused {
  const char* text;
  const char* error;  // the whole message
};

TEST(LimitsFile, RefusesEachMistakeAtItsLineAndColumn) {
  const Refused cases[] = {
      {"[battery_voltage]\nred = [6.0, 8.6\n",
       "conf/limits.toml:2:17: Error while parsing array: encountered end-of-file"},
      {"[battery_voltage]\nred = [6.0, 8.6]\n\n[battery_volts]\nred = [1, 2]\n",
       "conf/limits.toml:4:2: unknown channel 'battery_volts': a table is named by an archive "
       "column name (battery_voltage) or a channel number 0 to 29"},
      {"[30]\nred = [1, 2]\n",
       "conf/limits.toml:1:2: unknown channel '30': a table is named by an archive column name "
       "(battery_voltage) or a channel number 0 to 29"},
      {"[battery_voltage]\nred = [6.0, 8.6]\nyellow = [6.6, 8.7]\n",
       "conf/limits.toml:3:10: yellow of battery_voltage lies outside red"},
      {"[battery_voltage]\nred = [6.0, 8.6]\nyellow = [5.5, 8.3]\n",
       "conf/limits.toml:3:10: yellow of battery_voltage lies outside red"},
      {"[battery_voltage]\nred = [8.6, 6.0]\n",
       "conf/limits.toml:2:7: red of battery_voltage: its low bound is above its high one"},
      {"[battery_voltage]\nred_low = 9\nred_high = 8.6\n",
       "conf/limits.toml:3:12: red of battery_voltage: its low bound is above its high one"},
      {"[battery_voltage]\nred = [6.0, \"8.6\"]\n",
       "conf/limits.toml:2:7: red must be [low, high], two numbers (nan for no bound)"},
      {"[battery_voltage]\nred = [6.0]\n",
       "conf/limits.toml:2:7: red must be [low, high], two numbers (nan for no bound)"},
      {"[battery_voltage]\nred_high = \"8.6\"\n",
       "conf/limits.toml:2:12: red_high must be a number"},
      {"[battery_voltage]\nred = [6, 9]\npersistence = 1.5\n",
       "conf/limits.toml:3:15: persistence must be a whole number of frames from 1 to 1000000"},
      {"[battery_voltage]\nred = [6, 9]\npersistence = 0\n",
       "conf/limits.toml:3:15: persistence must be a whole number of frames from 1 to 1000000"},
      {"[battery_voltage]\nred = [6, 9]\npersistence = 1000001\n",
       "conf/limits.toml:3:15: persistence must be a whole number of frames from 1 to 1000000"},
      // A channel number has no leading zero: 016 is no channel.
      {"[016]\nred = [6, 9]\n",
       "conf/limits.toml:1:2: unknown channel '016': a table is named by an archive column name "
       "(battery_voltage) or a channel number 0 to 29"},
      {"[\"-1\"]\nred = [6, 9]\n",
       "conf/limits.toml:1:2: unknown channel '-1': a table is named by an archive column name "
       "(battery_voltage) or a channel number 0 to 29"},
      {"[bus_pow_port_stat]\nexpected = 0\n",
       "conf/limits.toml:2:12: expected must be a list of numbers, e.g. [0, 1]"},
      {"[bus_pow_port_stat]\nexpected = []\n",
       "conf/limits.toml:2:12: expected must be a list of numbers, e.g. [0, 1]"},
      {"battery_voltage = 8.6\n",
       "conf/limits.toml:1:19: battery_voltage must be a table "
       "([battery_voltage])"},
      {"[battery_voltage]\nred = [6, 9]\nredd = [1, 2]\n",
       "conf/limits.toml:3:1: unknown key 'redd' in battery_voltage (red, yellow, red_low, "
       "red_high, yellow_low, yellow_high, persistence, expected)"},
      {"[battery_voltage]\nred = [6, 9]\n[[battery_voltage.from]]\nred = [6, 9]\n",
       "conf/limits.toml:3:19: unknown key 'from' in battery_voltage (red, yellow, red_low, "
       "red_high, yellow_low, yellow_high, persistence, expected)"},
      {"[battery_voltage]\nred = [6, 9]\nred_high = 8.6\n",
       "conf/limits.toml:3:1: 'red_high' and the [low, high] form of the same level exclude each "
       "other in battery_voltage"},
      {"[battery_voltage]\npersistence = 2\n",
       "conf/limits.toml:1:1: battery_voltage gives no limits: red, yellow or expected is needed"},
      {"[battery_voltage]\nred = [6, 9]\n[16]\nred = [6, 9]\n",
       "conf/limits.toml:3:2: channel battery_voltage (16) is given twice"},
      {"[16]\nred = [6, 9]\n[battery_voltage]\nred = [6, 9]\n",
       "conf/limits.toml:3:2: channel battery_voltage (16) is given twice"},
      // One line whatever the file holds: a line end toml++ quotes, a key's control characters.
      {"[battery_voltage]\nred = t\n",
       "conf/limits.toml:2:8: Error while parsing boolean: expected 'true', saw 't\\n'"},
      {"[\"a\\tb\\u0001\"]\nred = [6, 9]\n",
       "conf/limits.toml:1:2: unknown channel 'a\\tb\\x01': a table is named by an archive "
       "column name (battery_voltage) or a channel number 0 to 29"},
      // Of several mistakes, the first in the file, whatever the keys' names.
      {"[battery_voltage]\nzzz = 1\nred = [9, 6]\n\n[aaa]\n",
       "conf/limits.toml:2:1: unknown key 'zzz' in battery_voltage (red, yellow, red_low, "
       "red_high, yellow_low, yellow_high, persistence, expected)"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.text);
    const LimitsRead read = Parse(c.text);
    EXPECT_EQ(read.Problem, LimitsProblem::Invalid);
    EXPECT_FALSE(read.Limits);
    EXPECT_EQ(read.Error, c.error);
  }
}

TEST(LimitsFile, SaysWhenTheFileCannotBeRead) {
  const LimitsRead read = ReadLimitsFile(BytePath("/nonexistent/limits.toml"));
  EXPECT_EQ(read.Problem, LimitsProblem::Unreadable);
  EXPECT_EQ(read.Error, "/nonexistent/limits.toml: No such file or directory");
  EXPECT_EQ(ReadLimitsFile(BytePath("/")).Problem, LimitsProblem::Unreadable);
}

}  // namespace
}  // namespace kestrovan
