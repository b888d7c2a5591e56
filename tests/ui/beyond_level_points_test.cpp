// The marks of a zoomed-out view's points beyond a level: a table of small
// cases in pixels, a straightforward column-by-column drawing of every point
// as reference where columns hold few points, and what the summaries of a
// crowded column must keep (every point covered, the two sides apart).
#include "ui/chart/beyond_level_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

namespace kestrovan::ui {
namespace {

using kestrovan::Side;

constexpr double kRadius = 2.5;

// x 0..128 over pixels 0..128, values 0..128 up pixel rows 128..0: the point
// (x, v) stands at pixel (x, 128 - v), to the last bit.
const PixelMapping kMapping{{0, 128}, 0, 128, 0, 128, 128, 128};

std::vector<BeyondPoint> Points(std::initializer_list<std::tuple<double, double, Side>> list) {
  std::vector<BeyondPoint> points;
  for (const auto& [x, value, side] : list) points.push_back({QPointF(x, value), side});
  return points;
}

std::string Describe(const std::vector<BeyondMark>& marks) {
  std::string text;
  for (const BeyondMark& m : marks) {
    text.append("(").append(std::to_string(m.X)).append(": ").append(std::to_string(m.Top));
    text.append("..").append(std::to_string(m.Bottom)).append(") ");
  }
  return text;
}

TEST(BeyondLevelPoints, MarksEachColumnsPointsJoiningThoseCloserThanAMark) {
  struct Case {
    const char* what;
    std::vector<BeyondPoint> points;
    std::vector<BeyondMark> marks;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one point: a dot", Points({{10.5, 80, Side::High}}), {{10.5, 48, 48}}},
      {"two in a column far apart: two dots",
       Points({{10.2, 80, Side::High}, {10.7, 50, Side::High}}),
       {{10.2, 48, 48}, {10.2, 78, 78}}},
      {"two in a column within a mark: one stroke",
       Points({{10.7, 78, Side::High}, {10.2, 80, Side::High}}),
       {{10.2, 48, 50}}},
      {"a mark's width apart still joins, more does not",
       Points({{30.1, 80, Side::High}, {30.2, 75, Side::High}, {30.3, 69.5, Side::High}}),
       {{30.1, 48, 53}, {30.1, 58.5, 58.5}}},
      {"each column its own marks, at its first point's x",
       Points({{11.9, 80, Side::High}, {12.0, 80, Side::High}, {12.5, 81, Side::High}}),
       {{11.9, 48, 48}, {12.0, 47, 48}}},
      {"points outside the view: none",
       Points({{-1, 80, Side::High}, {50, 10, Side::Low}, {129, 80, Side::High}}),
       {{50, 118, 118}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BeyondLevelPoints points(c.points);
    const std::vector<BeyondMark> marks = points.MarksIn(kMapping, kRadius);
    EXPECT_EQ(marks, c.marks) << Describe(marks);
  }
}

// Every point a row; per column the rows sorted and those a mark's width
// apart or less joined: how the marks were drawn point by point.
std::vector<BeyondMark> MarksPointByPoint(std::vector<QPointF> points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
  std::vector<BeyondMark> marks;
  std::map<double, std::pair<double, std::vector<double>>> columns;  // column: first x, rows
  for (const QPointF& p : points) {
    if (!kMapping.X.Contains(p.x())) continue;
    const QPointF pixel = kMapping.PixelOf(p.x(), p.y());
    auto& column = columns[std::floor(pixel.x())];
    if (column.second.empty()) column.first = pixel.x();
    column.second.push_back(pixel.y());
  }
  for (auto& [column, xAndRows] : columns) {
    auto& [x, rows] = xAndRows;
    std::sort(rows.begin(), rows.end());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= rows.size(); ++i) {
      if (i < rows.size() && rows[i] - rows[i - 1] <= 2 * kRadius) continue;
      marks.push_back({x, rows[first], rows[i - 1]});
      first = i;
    }
  }
  return marks;
}

// Where no column holds as many points as the smallest summary, the marks
// are exactly those of drawing every point.
TEST(BeyondLevelPoints, FewPointsAColumnGiveTheMarksOfEveryPoint) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0, 128);
  const std::size_t fewest = BeyondLevelPoints::kSummarySizes.back();
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::vector<BeyondPoint> points;
    std::vector<QPointF> plain;
    for (int column = -2; column < 131; ++column) {
      const auto count = static_cast<std::size_t>(random() % fewest);
      for (std::size_t k = 0; k < count; ++k) {
        const QPointF at(column + std::uniform_real_distribution<double>(0, 0.999)(random),
                         value(random));
        points.push_back({at, at.y() > 64 ? Side::High : Side::Low});
        plain.push_back(at);
      }
    }
    std::shuffle(points.begin(), points.end(), random);
    EXPECT_EQ(BeyondLevelPoints(points).MarksIn(kMapping, kRadius), MarksPointByPoint(plain));
  }
}

// A crowded column (a long violation zoomed out) reads summaries: its marks
// still cover every point, each begins and ends on a point's row, and a
// summary never joins points on the low side with those on the high side,
// however many points it holds.
TEST(BeyondLevelPoints, ACrowdedColumnsMarksCoverEveryPointAndKeepTheSidesApart) {
  struct Case {
    const char* what;
    int perColumn;
    double lowFrom, lowTo;    // values of the low side's points
    double highFrom, highTo;  // of the high side's
  };
  const Case cases[] = {
      {"both sides, far apart", 700, 5, 15, 80, 125},
      {"high side alone, spread", 100, 0, 0, 60, 128},
      {"both sides, barely apart", 64, 30, 40, 46, 50},
      {"a summary's worth", 8, 10, 20, 70, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(3);
    std::vector<BeyondPoint> points;
    for (int column = 0; column < 128; column += 3) {
      for (int k = 0; k < c.perColumn; ++k) {
        const bool low = c.lowTo > c.lowFrom && random() % 2 == 0;
        const double v = low ? std::uniform_real_distribution<double>(c.lowFrom, c.lowTo)(random)
                             : std::uniform_real_distribution<double>(c.highFrom, c.highTo)(random);
        points.push_back(
            {QPointF(column + 0.1 + 0.8 * k / c.perColumn, v), low ? Side::Low : Side::High});
      }
    }
    const std::vector<BeyondMark> marks = BeyondLevelPoints(points).MarksIn(kMapping, kRadius);
    std::map<int, std::vector<BeyondMark>> byColumn;
    for (const BeyondMark& m : marks) byColumn[static_cast<int>(std::floor(m.X))].push_back(m);
    std::map<int, std::vector<double>> rows;
    for (const BeyondPoint& p : points)
      rows[static_cast<int>(p.At.x())].push_back(kMapping.PixelOf(p.At.x(), p.At.y()).y());
    ASSERT_EQ(byColumn.size(), rows.size());
    const double lowTop = 128 - c.lowTo;         // the low side's highest row on screen
    const double highBottom = 128 - c.highFrom;  // the high side's lowest
    for (const auto& [column, columnRows] : rows) {
      const std::vector<BeyondMark>& columnMarks = byColumn[column];
      for (const double row : columnRows) {
        EXPECT_TRUE(
            std::any_of(columnMarks.begin(), columnMarks.end(),
                        [&](const BeyondMark& m) { return m.Top <= row && row <= m.Bottom; }))
            << "column " << column << " row " << row;
      }
      for (const BeyondMark& m : columnMarks) {
        EXPECT_NE(std::find(columnRows.begin(), columnRows.end(), m.Top), columnRows.end());
        EXPECT_NE(std::find(columnRows.begin(), columnRows.end(), m.Bottom), columnRows.end());
        // Between the sides, more than a mark apart: no mark reaches over.
        if (c.lowTo > c.lowFrom && lowTop - highBottom > 2 * kRadius) {
          EXPECT_FALSE(m.Top <= highBottom && m.Bottom >= lowTop)
              << "column " << column << ": " << m.Top << ".." << m.Bottom;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestrovan::ui
