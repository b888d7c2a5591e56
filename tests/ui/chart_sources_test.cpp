// The chart's gestures, growth, read-out, marker and legend, once over each
// kind of source: a mission archive (receive times, frames by number) and a
// log (BusTimes only, frames labelled by them). Both go through the one
// chart, so every assertion holds for both.
#include "chart_sources.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "report/number_format.h"

namespace kestrovan::ui::testing {
namespace {

// What differs between the sources, and only that.
struct ArchiveSource {
  static constexpr bool kLog = false;
  static constexpr const char* kShowWhole = "ShowWholeArchive";
  // The legend counts the values in view.
  static constexpr bool kLegendInView = true;
  // Where the read-out and a click are tried: zoomed in along receive time.
  static constexpr ChartAxis kTimeAxis = ChartAxis::ReceiveTime;
  // The axis a new source starts on: its receive times.
  static ChartAxis NewSourceAxis(ChartAxis /*before*/) { return ChartAxis::ReceiveTime; }
  static QString Where(const Mission& m, int frame) {
    return UtcText(*m.Received[static_cast<std::size_t>(frame - 1)]) + QStringLiteral(" UTC");
  }
};

struct LogSource {
  static constexpr bool kLog = true;
  static constexpr const char* kShowWhole = "ResetZoom";
  // The legend counts all the log's values, at every zoom.
  static constexpr bool kLegendInView = false;
  // A log has no receive times: its frames evenly spaced.
  static constexpr ChartAxis kTimeAxis = ChartAxis::Frames;
  // A new log keeps the user's choice (Time to Scale or not).
  static ChartAxis NewSourceAxis(ChartAxis before) { return before; }
  static QString Where(const Mission& m, int frame) {
    return QStringLiteral("BusTime %1 sec")
        .arg(QString::fromStdString(
            kestrovan::FormatGeneral(*m.BusTimes[static_cast<std::size_t>(frame - 1)])));
  }
};

template <typename Source>
class ChartSourcesTest : public ChartFixture {
 protected:
  // The mission as this source hands it in.
  static Mission As(Mission m) {
    m.Log = Source::kLog;
    return m;
  }
  // Where frame n stands along `axis`.
  static double XOf(const Mission& m, int frame, ChartAxis axis) {
    const auto i = static_cast<std::size_t>(frame - 1);
    switch (axis) {
      case ChartAxis::Frames:
        return frame;
      case ChartAxis::ReceiveTime:
        return *m.Received[i];
      case ChartAxis::BusTime:
        return *m.BusTimes[i];
    }
    return 0;
  }
};

using Sources = ::testing::Types<ArchiveSource, LogSource>;
class SourceNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return T::kLog ? "Log" : "Archive";
  }
};
TYPED_TEST_SUITE(ChartSourcesTest, Sources, SourceNames);

TYPED_TEST(ChartSourcesTest, ZoomPanBoxAndResetWork) {
  const Mission m = this->As(Passes(100000, 100, 2400, [](int n) { return n % 50; }));
  this->Plot(m, {m.Channel(0)});
  this->chart.SetAxis(ChartAxis::Frames);
  const XRange whole = this->View();
  EXPECT_EQ(whole.Low, 0.5);
  EXPECT_EQ(whole.High, 100000.5);
  this->Wheel(this->Centre(), 3);
  const XRange zoomed = this->View();
  EXPECT_NEAR(zoomed.Width(), whole.Width() * std::pow(kZoomPerNotch, 3), 1);
  this->Drag(this->Centre(), this->Centre() + QPoint(100, 0));
  EXPECT_LT(this->View().Low, zoomed.Low);  // dragged right: earlier frames
  EXPECT_NEAR(this->View().Width(), zoomed.Width(), 1e-6);
  // Zoomed in as far as it goes: a few frames.
  this->Wheel(this->Centre(), 200);
  EXPECT_NEAR(this->View().Width(), kMinRowsInView, 1e-9);
  QTest::mouseDClick(this->chart.viewport(), Qt::LeftButton, Qt::NoModifier, this->Centre());
  EXPECT_EQ(this->View(), whole);
  this->Wheel(this->Centre(), 4);
  ASSERT_TRUE(this->Action(TypeParam::kShowWhole)->isEnabled());
  this->Action(TypeParam::kShowWhole)->trigger();
  EXPECT_EQ(this->View(), whole);
  // A Shift+drag shows the box's frames.
  const QRectF plot = this->chart.chart()->plotArea();
  QWidget* viewport = this->chart.viewport();
  QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(static_cast<int>(plot.left() + plot.width() / 4), 100));
  QTest::mouseMove(viewport, QPoint(static_cast<int>(plot.left() + plot.width() / 2), 150));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(static_cast<int>(plot.left() + plot.width() / 2), 150));
  EXPECT_NEAR(this->View().Low, whole.Low + whole.Width() / 4, whole.Width() / 100);
  EXPECT_NEAR(this->View().High, whole.Low + whole.Width() / 2, whole.Width() / 100);
}

TYPED_TEST(ChartSourcesTest, GrewKeepsTheViewUnlessItShowedTheEnd) {
  const auto value = [](int n) { return n % 50; };
  Mission m = this->As(Passes(1000, 100, 2400, value));
  this->Plot(m, {m.Channel(0)});
  this->chart.SetAxis(ChartAxis::Frames);
  this->Wheel(this->Centre(), 5);
  const XRange middle = this->View();
  Mission grown = this->As(Passes(1200, 100, 2400, value));
  this->Plot(grown, {grown.Channel(0)});
  EXPECT_EQ(this->View(), middle);
  // At the end, the view moves on with it.
  this->Drag(this->Centre(), this->Centre() - QPoint(2000, 0));
  EXPECT_DOUBLE_EQ(this->View().High, 1200.5);
  const double width = this->View().Width();
  Mission more = this->As(Passes(1500, 100, 2400, value));
  this->Plot(more, {more.Channel(0)});
  EXPECT_DOUBLE_EQ(this->View().High, 1500.5);
  EXPECT_NEAR(this->View().Width(), width, 1e-6);
  // Another channel of the same frames keeps the view too; other frames (a
  // new archive, a new log) do not.
  this->Plot(more, {more.Channel(0, QStringLiteral("Other"))});
  EXPECT_DOUBLE_EQ(this->View().High, 1500.5);
  EXPECT_NEAR(this->View().Width(), width, 1e-6);
  const Mission other = this->As(Passes(1500, 100, 2400, value, kStart + 40 * 86400.0));
  const ChartAxis before = this->chart.Axis();
  this->Plot(other, {other.Channel(0)});
  const ChartAxis axis = TypeParam::NewSourceAxis(before);
  EXPECT_EQ(this->chart.Axis(), axis);
  EXPECT_EQ(this->View().Width(), this->XAxis()->max() - this->XAxis()->min());
  EXPECT_LE(this->View().Low, this->XOf(other, 1, axis));
  EXPECT_GE(this->View().High, this->XOf(other, 1500, axis));
}

TYPED_TEST(ChartSourcesTest, ClickReadoutAndMarkerFindTheFrame) {
  const Mission m = this->As(TwoPasses());
  this->Plot(m, {m.Channel(0)});
  // Zoomed in on the start of the first pass: points stand apart.
  this->chart.SetAxis(TypeParam::kTimeAxis);
  const QRectF plot = this->chart.chart()->plotArea();
  this->Wheel(QPoint(static_cast<int>(plot.left()) + 1, this->Centre().y()), 14);
  ASSERT_FALSE(this->DrawnLines(0).empty());
  EXPECT_TRUE(this->DrawnLines(0).front().pointsVisible());

  const int frame = 12;
  const QPointF value(this->XOf(m, frame, TypeParam::kTimeAxis), *m.Values[0][frame - 1]);
  ASSERT_TRUE(this->View().Contains(value.x()));
  const QPoint at = this->PixelOf(value);
  QWidget* viewport = this->chart.viewport();
  QSignalSpy chosen(&this->chart, &ChannelChart::FrameChosen);
  QTest::mouseMove(viewport, at);
  QTest::qWait(50);
  QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &help);
  EXPECT_EQ(this->Probe().Readout(),
            QStringLiteral("Frame #12   %1   %2 mA")
                .arg(TypeParam::Where(m, frame),
                     QString::fromStdString(kestrovan::FormatGeneral(value.y()))));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.front().front().toInt(), frame);

  this->chart.SetMarkedFrame(frame);
  EXPECT_NEAR(this->Probe().MarkerX(), at.x(), 1);
  this->chart.SetMarkedFrame(250);  // out of view
  EXPECT_EQ(this->Probe().MarkerX(), -1);

  // On BusTime, the read-out says the BusTime; with two channels, it names them.
  this->Plot(m, {m.Channel(0), m.Channel(1, QStringLiteral("Rot"), QStringLiteral("V"))});
  this->chart.SetAxis(ChartAxis::BusTime);
  const QPointF onBusTime(*m.BusTimes[frame - 1], *m.Values[0][frame - 1]);
  this->Wheel(QPoint(this->PixelOf(onBusTime).x(), this->Centre().y()), 14);
  ASSERT_TRUE(this->View().Contains(onBusTime.x())) << this->View().Low << " " << this->View().High;
  const QPoint there = this->PixelOf(onBusTime);
  QTest::mouseMove(viewport, there);
  QHelpEvent help2(QEvent::ToolTip, there, viewport->mapToGlobal(there));
  QApplication::sendEvent(viewport, &help2);
  EXPECT_EQ(this->Probe().Readout(),
            QStringLiteral("Solar:   Frame #12   BusTime 1048 sec   %1 mA")
                .arg(QString::fromStdString(kestrovan::FormatGeneral(onBusTime.y()))));
}

TYPED_TEST(ChartSourcesTest, LegendCountsItsValuesAndYFitsThoseInView) {
  const Mission m = this->As(Passes(100000, 100, 2400, [](int n) { return n % 4 == 0 ? n : 0; }));
  this->Plot(m, {m.Channel(0)});
  this->chart.SetAxis(ChartAxis::Frames);
  // The statistics of the frames in view, from the data.
  auto truth = [&m](XRange view) {
    ChartStatistics s;
    double sum = 0;
    for (int n = 1; n <= 100000; ++n) {
      if (!view.Contains(n)) continue;
      const double v = *m.Values[0][static_cast<std::size_t>(n - 1)];
      s.Min = s.Count == 0 ? v : std::min(s.Min, v);
      s.Max = s.Count == 0 ? v : std::max(s.Max, v);
      sum += v;
      ++s.Count;
    }
    s.Mean = sum / s.Count;
    return s;
  };
  ASSERT_EQ(this->Probe().Legend().size(), 1);
  const std::string whole = "Solar [mA]      count 100000   min 0   mean 12500.5   max 100000";
  EXPECT_EQ(this->Probe().Legend().front().toStdString(), whole);
  this->chart.SetDecimalSeparator(',');
  for (int notches : {10, 3, 20}) {
    SCOPED_TRACE(notches);
    this->Wheel(this->Centre() + QPoint(notches * 7, 0), notches);
    const ChartStatistics inView = truth(this->View());
    EXPECT_LT(inView.Count, 100000);
    if (TypeParam::kLegendInView) {
      EXPECT_EQ(this->Probe().Legend().front().toStdString(),
                (QStringLiteral("Solar [mA]      ") + StatisticsLine(inView, ',')).toStdString());
    } else {
      EXPECT_EQ(this->Probe().Legend().front().toStdString(),
                (QStringLiteral("Solar [mA]      ") + StatisticsLine(truth({0, 1e9}), ','))
                    .toStdString());
    }
    // y fits the values in view.
    const QValueAxis* y = this->Probe().YAxisOf(0);
    EXPECT_LE(y->min(), inView.Min);
    EXPECT_GE(y->max(), inView.Max);
    EXPECT_LT(y->max(), 100000);
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
