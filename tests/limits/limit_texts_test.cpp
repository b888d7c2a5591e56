// What the user reads about limits: the verdict, the frame's note, the line
// of an opening episode, the summary and the CSV cells.
#include "report/limit_texts.h"

#include <gtest/gtest.h>

#include "report/display_value.h"

namespace kestrovan {
namespace {

constexpr int kBattery = 16;
constexpr int kBusVoltage = 19;
constexpr int kPortStat = 8;
constexpr int kRadiation = 13;
constexpr int kMhxCurrent = 14;

LimitSet TestLimits() {
  LimitSet limits;
  limits.FileName = "limits.toml";
  ChannelLimits& battery = limits.Channels[kBattery];
  battery.Checked = true;
  battery.Red = {6.0, 8.6};
  battery.Yellow = {6.6, 8.3};
  ChannelLimits& status = limits.Channels[kPortStat];
  status.Checked = true;
  status.Expected = {0, 1, 31};
  return limits;
}

TEST(LimitTexts, VerdictSaysLevelSideValueAndLimit) {
  const LimitSet limits = TestLimits();
  EXPECT_EQ(VerdictText(limits, kBattery, 8.71, Judge(limits.Channels[kBattery], 8.71), '.'),
            "RED high: 8.71 V above 8.6 V (limits.toml, battery_voltage)");
  EXPECT_EQ(VerdictText(limits, kBattery, 6.5, Judge(limits.Channels[kBattery], 6.5), ','),
            "YELLOW low: 6,50 V below 6,6 V (limits.toml, battery_voltage)");
  EXPECT_EQ(VerdictText(limits, kPortStat, 3, Judge(limits.Channels[kPortStat], 3), '.'),
            "RED unexpected: 3, expected 0, 1 or 31 (limits.toml, bus_pow_port_stat)");
  EXPECT_EQ(VerdictText(limits, kBattery, 7, Judge(limits.Channels[kBattery], 7), '.'), "");
}

TEST(LimitTexts, ValuesInTheirDisplayForm) {
  EXPECT_EQ(FormatDisplayValueWithUnit(kBattery, 8.7149, '.'), "8.71 V");
  EXPECT_EQ(FormatDisplayValueWithUnit(kBattery, -0.001, '.'), "0.00 V");
  EXPECT_EQ(FormatDisplayValueWithUnit(kPortStat, 31, '.'), "31");
  EXPECT_EQ(FormatDisplayValueWithUnit(kRadiation, 0.13, ','), "0,13 \xC2\xB5Rad");  // UTF-8
}

TEST(LimitTexts, FrameNoteCountsAndNamesTheWorst) {
  FrameRecord frame;
  frame.Values[kBattery] = 8.71;
  frame.Values[kMhxCurrent] = 140;
  std::array<Verdict, kChannelCount> verdicts{};
  EXPECT_EQ(FrameLimitsNote(412, frame, verdicts, '.'), "Frame 412: every value within limits");
  verdicts[kMhxCurrent] = {Level::Yellow, Side::High, 130};
  EXPECT_EQ(FrameLimitsNote(412, frame, verdicts, '.'),
            "Frame 412: 1 yellow (MHX Current * 140.00 mA)");
  verdicts[kBattery] = {Level::Red, Side::High, 8.6};
  verdicts[kBusVoltage] = {Level::Yellow, Side::Low, 4.8};
  EXPECT_EQ(FrameLimitsNote(412, frame, verdicts, '.'),
            "Frame 412: 1 red (Battery Voltage 8.71 V), 2 yellow");
  std::string cell;
  AppendFrameLimitsCell(cell, verdicts);
  EXPECT_EQ(cell,
            "red: MHX Current * yellow high; Battery Voltage red high; Bus Voltage yellow low");
  cell.clear();
  AppendFrameLimitsCell(cell, {});
  EXPECT_EQ(cell, "within");
}

TEST(LimitTexts, OpeningLineAndSummary) {
  EXPECT_EQ(EpisodeOpenedText(812, kBattery, 8.71, {Level::Red, Side::High, 8.6}, '.'),
            "frame 812: Battery Voltage 8.71 V red high (above 8.6)");
  EXPECT_EQ(EpisodeOpenedText(3, kPortStat, 4, {Level::Red, Side::Unexpected, kNoBound}, '.'),
            "frame 3: Bus Pow Port Stat 4 red unexpected");
}

// The summary names the levels found, in English for any count: a level
// without episodes is left out, and frames not judged are counted.
TEST(LimitTexts, Summary) {
  const std::pair<EpisodeCounts, const char*> cases[] = {
      {{1, 0, 1, 0}, "limits: 1 red episode in 1 channel"},
      {{0, 1, 1, 0}, "limits: 1 yellow episode in 1 channel"},
      {{1, 1, 1, 0}, "limits: 1 red and 1 yellow episodes in 1 channel"},
      {{2, 0, 1, 0}, "limits: 2 red episodes in 1 channel"},
      {{2, 5, 3, 0}, "limits: 2 red and 5 yellow episodes in 3 channels"},
      {{0, 0, 0, 0}, "limits: every value within limits"},
      {{1, 0, 1, 2}, "limits: 1 red episode in 1 channel; 2 frames not whole, not judged"},
      {{0, 0, 0, 1}, "limits: every value within limits; 1 frame not whole, not judged"},
  };
  for (const auto& [counts, text] : cases) EXPECT_EQ(LimitsSummaryText(counts), text);
}

TEST(LimitTexts, PendingValuesAndLimitLines) {
  EXPECT_EQ(PendingValueText({kBattery, {Level::Yellow, Side::High, 8.0}, 2, 3}),
            "beyond yellow high, 2 of 3 frames for persistence");
  EXPECT_EQ(LimitLineText(kBattery, Level::Yellow, Side::High, 8.115, ','),
            "Battery Voltage yellow high 8,12 V");
}

TEST(LimitTexts, ViolationRows) {
  Episode e;
  e.Channel = kBattery;
  e.Severity = Level::Red;
  e.Direction = Side::High;
  e.FirstFrame = 88;
  e.LastFrame = 96;
  e.Frames = 3;
  e.FirstBusTime = 1000;
  e.LastBusTime = 1080;
  e.FirstReceived = 1'793'527'200;  // 2026-11-01T10:00:00Z
  e.LastReceived = 1'793'527'280;
  e.WorstValue = 8.7049;
  e.Limit = 8.6;
  std::string rows = ViolationsCsvHeader();
  AppendViolationRow(rows, e);
  e.Channel = kPortStat;
  e.Direction = Side::Unexpected;
  e.Limit = kNoBound;
  e.FirstReceived = e.LastReceived = std::nullopt;
  e.WorstValue = 4;
  AppendViolationRow(rows, e);
  EXPECT_EQ(rows,
            "Channel,Level,Side,First frame,Last frame,Frames,First BusTime,Last BusTime,"
            "First received (UTC),Last received (UTC),Worst value,Limit\r\n"
            "battery_voltage,red,high,88,96,3,1000,1080,2026-11-01T10:00:00Z,"
            "2026-11-01T10:01:20Z,8.7049,8.6\r\n"
            "bus_pow_port_stat,red,unexpected,88,96,3,1000,1080,,,4,\r\n");
}

}  // namespace
}  // namespace kestrovan
