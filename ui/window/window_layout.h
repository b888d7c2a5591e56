#pragma once

#include <cstdint>

#include "decoder/decoder.h"
#include "ui/widgets/colours.h"

// Where everything of the main window stands, in twips (1/1440 inch, 15 to a
// pixel at 96 dpi), and its colours as &H00BBGGRR. The window is built by
// looping over these tables.
namespace kestrovan::ui::layout {

// --- Colours ---------------------------------------------------------------
inline constexpr std::uint32_t kFormGrey = 0x00E0E0E0;
inline constexpr std::uint32_t kBlack = 0x00000000;
inline constexpr std::uint32_t kBlue = 0x00FF0000;
inline constexpr std::uint32_t kCaptionGrey = 0x00404040;
inline constexpr std::uint32_t kStatusGrey = 0x00808080;
inline constexpr std::uint32_t kBetaRed = 0x000000C0;
inline constexpr std::uint32_t kMenuText = 0x80000007;
inline constexpr std::uint32_t kTextBoxBackground = 0x80000005;
inline constexpr std::uint32_t kSelectedYellow = 0x00C0FFFF;
inline constexpr std::uint32_t kWhite = 0x00FFFFFF;
// Values of channels the shown frame does not carry are drawn in grey, so the
// six measured rotating values stand out.
inline constexpr std::uint32_t kNotCarriedGrey = 0x00909090;
// A value beyond its limits: the colours the chart's limit lines share.
using kestrovan::ui::kLimitAmber;
using kestrovan::ui::kLimitRed;

// --- The window ------------------------------------------------------------
struct Box {
  int x, y, width, height;
};
inline constexpr Box kClient = {0, 0, 12570, 8565};
inline constexpr Box kFrameText = {120, 120, 8055, 285};       // Text3(1)
inline constexpr Box kBusTimeCaption = {8280, 120, 735, 255};  // Label3
inline constexpr Box kBusTime = {9120, 120, 3375, 285};        // Text3(0)
inline constexpr int kRuleWidth = 12720;
inline constexpr int kRuleY[] = {0, 480};                     // Line1, Line2
inline constexpr Box kChartGroup = {120, 3960, 12375, 4095};  // Frame1
inline constexpr Box kChart = {120, 240, 12135, 3735};        // MSChart1, within Frame1
inline constexpr Box kStatusLine = {120, 8160, 9495, 285};    // Text4
inline constexpr Box kBeta = {9720, 8280, 615, 255};          // Label4
inline constexpr Box kCounter = {10560, 8280, 735, 285};      // Text2
// An archive's counter ("#523456 / 1000000") takes the BETA label's place too.
inline constexpr Box kWideCounter = {9720, 8280, 1575, 285};
inline constexpr Box kScrollBar = {11400, 8160, 1095, 375};  // HScroll1

// --- The seven channel groups ---------------------------------------------
struct GroupSpec {
  const char* name;
  const char* caption;
  Box box;
  bool unitsRightAligned;
};
inline constexpr GroupSpec kGroups[] = {
    {"Frame5", "Solar Current", {120, 600, 3015, 1575}, false},
    {"Frame6", "Solar Temp", {3240, 600, 3015, 1575}, false},
    {"Frame8", "Counters", {6360, 600, 6135, 1575}, false},
    {"Frame2", "Health 0", {120, 2280, 3015, 1575}, false},
    {"Frame3", "Health 1", {3240, 2280, 3015, 1575}, false},
    {"Frame4", "Health 2", {6360, 2280, 3015, 1575}, true},
    {"Frame7", "Health 4", {9480, 2280, 3015, 1575}, false},
};
enum Group { kSolarCurrent, kSolarTemp, kCounters, kHealth0, kHealth1, kHealth2, kHealth4 };

// Left edges of the four controls of a channel row, within its group.
struct ColumnSpec {
  int option, name, value, unit;
};
inline constexpr ColumnSpec kColumns[] = {
    {120, 360, 1680, 2520},    // most groups
    {120, 360, 1800, 2520},    // "Health 2" and the left column of "Counters"
    {3240, 3480, 4800, 5520},  // the right column of "Counters"
};
enum Column { kStandard, kWideValue, kCountersRight };

// Rows start at these heights within a group.
inline constexpr int kRowY[] = {360, 600, 840, 1080};

// One channel row per channel index: its group, row, column and name width.
struct RowSpec {
  Group group;
  int row;
  Column column;
  int nameWidth;
};
inline constexpr RowSpec kRows[kChannelCount] = {
    {kSolarCurrent, 0, kStandard, 1215},  {kSolarCurrent, 1, kStandard, 1215},
    {kSolarCurrent, 2, kStandard, 1215},  {kSolarCurrent, 3, kStandard, 1215},
    {kSolarTemp, 0, kStandard, 1095},     {kSolarTemp, 1, kStandard, 1095},
    {kSolarTemp, 2, kStandard, 1095},     {kSolarTemp, 3, kStandard, 1095},
    {kHealth0, 0, kStandard, 1335},       {kHealth0, 1, kStandard, 1335},
    {kHealth0, 2, kStandard, 1335},       {kHealth0, 3, kStandard, 1335},
    {kHealth1, 0, kStandard, 1335},       {kHealth1, 1, kStandard, 1215},
    {kHealth1, 2, kStandard, 1335},       {kHealth1, 3, kStandard, 1335},
    {kHealth2, 0, kWideValue, 1335},      {kHealth2, 1, kWideValue, 1335},
    {kHealth2, 2, kWideValue, 1335},      {kHealth2, 3, kWideValue, 1335},
    {kHealth4, 0, kStandard, 1335},       {kHealth4, 1, kStandard, 1335},
    {kHealth4, 2, kStandard, 1335},       {kHealth4, 3, kStandard, 1335},
    {kCounters, 0, kWideValue, 1335},     {kCounters, 1, kWideValue, 1335},
    {kCounters, 3, kWideValue, 1335},     {kCounters, 0, kCountersRight, 1335},
    {kCounters, 1, kCountersRight, 1335}, {kCounters, 2, kCountersRight, 1335},
};

// Sizes shared by every channel row.
inline constexpr int kRowHeight = 255;
inline constexpr int kOptionWidth = 255;
inline constexpr int kValueWidth = 735;
inline constexpr int kValueHeight = 285;
inline constexpr int kUnitWidth = 375;

}  // namespace kestrovan::ui::layout
