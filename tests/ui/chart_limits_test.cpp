// The chart draws each plotted channel's limits as thin dashed lines, amber
// for yellow and red for red, at the limit's value; a channel without limits,
// and a window without any, keep their pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsView>
#include <QTest>
#include <cmath>
#include <map>
#include <set>

#include "chart_probe.h"
#include "shown_window.h"
#include "ui/chart/chart_limit_marks.h"
#include "ui/widgets/colours.h"

namespace kestrovan::ui::testing {
namespace {

using kestrovan::ChannelLimits;
using kestrovan::kNoBound;

TEST(LimitLines, EachBoundGivenYellowBeforeRedAndNoneForExpectedValuesAlone) {
  const QColor amber = VbColor(kLimitAmber);
  const QColor red = VbColor(kLimitRed);
  struct Case {
    const char* what;
    ChannelLimits limits;
    std::vector<LimitLine> lines;
  };
  const std::vector<Case> cases = {
      {"not named in the file", {false, {6.0, 8.6}, {6.6, 8.3}, {}, 1}, {}},
      {"expected values alone", {true, {}, {}, {31}, 1}, {}},
      {"both ranges",
       {true, {6.0, 8.6}, {6.6, 8.3}, {}, 1},
       {{6.6, amber}, {8.3, amber}, {6.0, red}, {8.6, red}}},
      {"one bound each",
       {true, {kNoBound, 30}, {kNoBound, 24.6}, {}, 1},
       {{24.6, amber}, {30, red}}},
      {"red alone", {true, {4.5, kNoBound}, {}, {}, 3}, {{4.5, red}}},
  };
  for (const Case& c : cases) EXPECT_EQ(LimitLinesOf(c.limits), c.lines) << c.what;
}

class ChartLimitsTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    Open(SampleLog());
  }
  void Click(const char* control) {
    QWidget* w = Control<QWidget>(form, QLatin1String(control));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  }
  void UseLimits(const char* example) {
    form.UseLimitsFile(
        QFile::encodeName(QStringLiteral(KESTROVAN_EXAMPLES "/") + QLatin1String(example))
            .toStdString());
    Settle();
  }
  QImage ChartPixels() {
    Settle();
    return Chart()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The rows of the chart's viewport holding many pixels of `colour`: a
  // line across the plot, not a point of a curve.
  std::set<int> RowsOf(const QImage& image, const QColor& colour) {
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      int count = 0;
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour.rgb();
      if (count > 20) rows.insert(y);
    }
    return rows;
  }
  // The viewport's row where the first plotted channel's `value` stands, or
  // nothing when the plot area does not show it.
  std::optional<int> RowOf(double value) {
    const ChartPlotItem* plot = ChartProbe(Chart()).Plot();
    const std::optional<PixelMapping> mapping = plot->MappingOf(0);
    if (!mapping) return std::nullopt;
    const double y = mapping->PixelOf(mapping->X.Low, value).y();
    if (y < 0 || y > mapping->Height) return std::nullopt;
    const QPointF at = Chart()->mapFromScene(plot->mapToScene(QPointF(0, std::floor(y) + 0.5)));
    return static_cast<int>(std::floor(at.y()));
  }
};

TEST_F(ChartLimitsTest, EachLimitIsADashedLineAtItsValueAndNothingChangesWithoutLimits) {
  Click("Option1(16)");  // Battery Voltage: red [6.0, 8.15], yellow [6.6, 8.12]
  const QImage before = ChartPixels();
  EXPECT_TRUE(RowsOf(before, VbColor(kLimitAmber)).empty());
  EXPECT_TRUE(RowsOf(before, VbColor(kLimitRed)).empty());

  UseLimits("limits.toml");
  const QImage with = ChartPixels();
  std::set<int> amber, red;
  for (const double v : {6.6, 8.12}) {
    if (const auto row = RowOf(v)) amber.insert(*row);
  }
  for (const double v : {6.0, 8.15}) {
    if (const auto row = RowOf(v)) red.insert(*row);
  }
  // The sample's battery climbs past both upper limits: they are in view.
  ASSERT_FALSE(amber.empty());
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(RowsOf(with, VbColor(kLimitAmber)), amber);
  EXPECT_EQ(RowsOf(with, VbColor(kLimitRed)), red);
  // Dashed: along the row, the line's colour comes and goes.
  const int row = *amber.rbegin();
  int changes = 0;
  for (int x = 1; x < with.width(); ++x) {
    changes += (with.pixel(x, row) == VbColor(kLimitAmber).rgb()) !=
               (with.pixel(x - 1, row) == VbColor(kLimitAmber).rgb());
  }
  EXPECT_GT(changes, 10);

  Trigger(form, "MenuNoLimits");
  EXPECT_EQ(ChartPixels(), before);
}

TEST_F(ChartLimitsTest, AChannelTheLimitsDoNotNameKeepsItsPixels) {
  Click("Option1(0)");  // Solar Panel 1: not in the sample's limits
  const QImage before = ChartPixels();
  UseLimits("limits.toml");
  EXPECT_EQ(ChartPixels(), before);
}

}  // namespace
}  // namespace kestrovan::ui::testing
