// What the chart shows, shaped without a window: the rows' statistics and
// texts, and the lines that a pass gap splits.
#include "ui/chart/chart_data.h"

#include <gtest/gtest.h>

namespace kestrovan::ui::testing {
namespace {

struct RowSpec {
  double busTime;
  std::optional<double> value;
  bool whole = true;
};

// Numbers frames from 1 in list order, labels each by its bus time, and gives a value text only
// when a value is present; for example, {{60, 0}, {120, 17}} becomes frames 1 and 2, labelled "60"
// and "120".
std::vector<ChartRow> RowsOf(std::initializer_list<RowSpec> specs) {
  std::vector<ChartRow> rows;
  for (const RowSpec& spec : specs) {
    ChartRow row;
    row.Frame = static_cast<int>(rows.size()) + 1;
    row.BusTime = spec.busTime;
    row.Label = QString::number(spec.busTime);
    row.Value = spec.value;
    if (spec.value) row.ValueText = QString::number(*spec.value);
    row.Whole = spec.whole;
    rows.push_back(row);
  }
  return rows;
}

TEST(ChartStatistics, CountOnlyTheRowsWithAValue) {
  struct Case {
    std::vector<ChartRow> rows;
    ChartStatistics expected;
    const char* line;
    const char* germanLine;
  };
  // Rows without a value are not counted, so all-empty rows give zeros and just "count 0". The
  // mean of 0, 17 and 2 is 19 / 3, written with six significant digits as 6.33333.
  const Case cases[] = {
      {RowsOf({}), {0, 0, 0, 0}, "count 0", "count 0"},
      {RowsOf({{1, {}}, {2, {}}}), {0, 0, 0, 0}, "count 0", "count 0"},
      {RowsOf({{60, 0}, {120, 17}, {3661, 2}}),
       {3, 0, 19.0 / 3, 17},
       "count 3   min 0   mean 6.33333   max 17",
       "count 3   min 0   mean 6,33333   max 17"},
      {RowsOf({{1, -1.81}, {2, {}}, {3, {}}}),
       {1, -1.81, -1.81, -1.81},
       "count 1   min -1.81   mean -1.81   max -1.81",
       "count 1   min -1,81   mean -1,81   max -1,81"},
      // No digit grouping in either form.
      {RowsOf({{1, 12345}, {2, 12347}}),
       {2, 12345, 12346, 12347},
       "count 2   min 12345   mean 12346   max 12347",
       "count 2   min 12345   mean 12346   max 12347"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case is checked with both decimal separators, the point and the comma.
    const ChartStatistics s = StatisticsOf(c.rows);
    EXPECT_EQ(s.Count, c.expected.Count);
    EXPECT_DOUBLE_EQ(s.Min, c.expected.Min);
    EXPECT_DOUBLE_EQ(s.Mean, c.expected.Mean);
    EXPECT_DOUBLE_EQ(s.Max, c.expected.Max);
    EXPECT_EQ(StatisticsLine(s, '.'), QLatin1String(c.line));
    EXPECT_EQ(StatisticsLine(s, ','), QLatin1String(c.germanLine));
  }
}

// The legend puts the unit in brackets after the name and adds the statistics. A channel with an
// empty name and unit gets only its statistics.
TEST(ChartTexts, TheLegendAndTheReadOutNameWhatIsShown) {
  ChartChannel volts{16, QStringLiteral("Battery Voltage"), QStringLiteral("V"),
                     RowsOf({{60, 7.5}, {120, 8.5}})};
  EXPECT_EQ(LegendLine(volts, '.'),
            QStringLiteral("Battery Voltage [V]      count 2   min 7.5   mean 8   max 8.5"));
  ChartChannel bare{-1, QString(), QString(), RowsOf({{60, 1}})};
  EXPECT_EQ(LegendLine(bare, '.'), QStringLiteral("count 1   min 1   mean 1   max 1"));

  // The flag passed as true puts the channel's name and a colon before the frame, bus time and
  // value.
  EXPECT_EQ(ReadoutText(volts, volts.Rows[1], false),
            QStringLiteral("Frame #2   BusTime 120 sec   8.5 V"));
  EXPECT_EQ(ReadoutText(volts, volts.Rows[1], true),
            QStringLiteral("Battery Voltage:   Frame #2   BusTime 120 sec   8.5 V"));
  // Without a unit or a name, nothing is added.
  EXPECT_EQ(ReadoutText(bare, bare.Rows[0], true), QStringLiteral("Frame #1   BusTime 60 sec   1"));
}

// A break is a jump of more than 300 seconds or a step back. So 100 to 400, exactly 300, stays in
// the pass, while 100 to 401 breaks it; an equal time does not break.
TEST(PassBreak, ComesWithAJumpOfMoreThanFiveMinutesOrATimeGoingBack) {
  struct Case {
    double before, after;
    bool isBreak;
  };
  for (const Case& c : {Case{100, 110, false}, Case{100, 400, false}, Case{100, 401, true},
                        Case{100, 100, false}, Case{100, 99, true}, Case{0, 7000, true}}) {
    EXPECT_EQ(IsPassBreak(c.before, c.after), c.isBreak) << c.before << " " << c.after;
  }
}

// The flag passed as true splits the rows at each pass break; false keeps one line. Lines hold
// zero-based row indices of valued rows only, and no rows still give one empty line.
TEST(ChartLines, OneLinePerPassToScaleAndOneLineEvenlySpaced) {
  using Lines = std::vector<RowIndices>;
  struct Case {
    const char* what;
    std::vector<ChartRow> rows;
    Lines toScale;
    Lines evenly;
  };
  const Case cases[] = {
      {"no rows", RowsOf({}), Lines{{}}, Lines{{}}},
      {"no values", RowsOf({{10, {}}, {9000, {}}}), Lines{{}}, Lines{{}}},
      {"one pass", RowsOf({{10, 1}, {20, {}}, {30, 3}}), Lines{{0, 2}}, Lines{{0, 2}}},
      {"three passes", RowsOf({{10, 1}, {20, 2}, {7000, 3}, {7010, 4}, {9000, 5}}),
       Lines{{0, 1}, {2, 3}, {4}}, Lines{{0, 1, 2, 3, 4}}},
      // An on-board reset: BusTime goes back.
      {"reset", RowsOf({{500, 1}, {10, 2}}), Lines{{0}, {1}}, Lines{{0, 1}}},
      // A pass without a measured value adds no line, neither between passes
      // nor at the end.
      {"empty passes", RowsOf({{10, 1}, {7000, {}}, {9000, 3}, {20000, {}}}), Lines{{0}, {2}},
       Lines{{0, 2}}},
      {"empty first pass", RowsOf({{10, {}}, {7000, 2}}), Lines{{1}}, Lines{{1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinesOfRows(c.rows, true), c.toScale);
    EXPECT_EQ(LinesOfRows(c.rows, false), c.evenly);
  }
}

// Only bus times and row counts are compared, not values. Two empty lists do not count as the same
// frames.
TEST(ChartFrames, TheSameWhenEveryBusTimeIsTheSame) {
  const auto rows = RowsOf({{10, 1}, {20, {}}});
  EXPECT_TRUE(SameFrames(rows, RowsOf({{10, {}}, {20, 5}})));
  EXPECT_FALSE(SameFrames(rows, RowsOf({{10, 1}, {21, {}}})));
  EXPECT_FALSE(SameFrames(rows, RowsOf({{10, 1}})));
  EXPECT_FALSE(SameFrames(RowsOf({}), RowsOf({})));
}

}  // namespace
}  // namespace kestrovan::ui::testing
