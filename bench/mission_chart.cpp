// mission-chart [FRAMES [CHANNELS [limits]]]: the chart over a generated mission
// archive of a million frames (offscreen): plotting a channel, plotting
// another channel of the same frames, and wheel zoom and drag pan steps, each
// with the chart's repaint. Prints the median and the slowest step in
// milliseconds. The targets: another channel under 500 ms, a zoom or pan step
// under 16 ms. With `limits`, every channel has limits that put about a
// third of the frames beyond yellow or red (points and legend counts to draw).
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_input.h"
#include "limits/frame_levels.h"
#include "limits/limit_set.h"
#include "ui/chart/channel_chart.h"
#include "ui/widgets/house_style.h"

namespace {

using kestrovan::bench::Median;

using kestrovan::ui::ChannelChart;
using kestrovan::ui::ChartAxis;
using kestrovan::ui::ChartColumn;
using kestrovan::ui::ChartFrames;
using kestrovan::ui::ChartInput;
using kestrovan::ui::kNoValue;
using Column = std::shared_ptr<const ChartColumn>;

struct Figures {
  double median = 0;
  double slowest = 0;
  double cpuMedian = 0;  // the process's CPU time: less at the mercy of other load
};

Figures Summarise(std::vector<double> ms, std::vector<double> cpu) {
  const double slowest = *std::max_element(ms.begin(), ms.end());
  return {Median(std::move(ms)), slowest, Median(std::move(cpu))};
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A mission as an archive holds it: passes of 600 frames 2 s apart, 95 min
// between passes, BusTime resetting now and then; a channel in every frame
// and one in every fourth (a mux slot).
struct Mission {
  std::shared_ptr<const ChartFrames> Frames;
  std::vector<Column> Channels;  // every frame, every fourth, two more in every frame
  ChartInput With(std::size_t channels) const {
    return {Frames,
            std::vector<Column>(Channels.begin(), Channels.begin() + static_cast<long>(channels)),
            {},
            {}};
  }
};

Column MakeColumn(int channel, const char* name, const char* unit, std::vector<double> values) {
  auto column = std::make_shared<ChartColumn>();
  column->Channel = channel;
  column->Name = QString::fromLatin1(name);
  column->Unit = QString::fromLatin1(unit);
  column->Values = std::move(values);
  return column;
}

Mission Generate(int frames) {
  auto along = std::make_shared<ChartFrames>();
  along->Labels = kestrovan::ui::FrameLabels::Numbers;
  std::vector<double> everywhere, rotating, third, fourth;
  for (int n = 0; n < frames; ++n) {
    const int pass = n / 600;
    const double t = pass * (95 * 60.0 + 1200) + (n % 600) * 2.0;
    along->ReceiveTimes.push_back(1.79e9 + t);
    along->BusTimes.push_back(std::fmod(t, 40 * 86400.0));
    everywhere.push_back(20 + 15 * std::sin(n / 3000.0) + (n * 7919 % 17) * 0.1);
    rotating.push_back(n % 4 == 0 ? n % 977 : kNoValue);
    third.push_back(std::cos(n / 50000.0) * 3.3);
    fourth.push_back(5 + std::sin(n / 700.0) + (n % 13) * 0.01);
  }
  Mission m;
  m.Frames = std::move(along);
  m.Channels = {MakeColumn(25, "Median Crd Temp", "C", std::move(everywhere)),
                MakeColumn(16, "Rotating", "mA", std::move(rotating)),
                MakeColumn(27, "Third", "V", std::move(third)),
                MakeColumn(19, "Fourth", "V", std::move(fourth))};
  return m;
}

// Limits on every generated channel, about a third of each one's values
// beyond them, and how every frame stands against them (persistence 1: a
// frame is beyond where its value is).
struct MissionLimits {
  std::shared_ptr<const kestrovan::LimitSet> Limits;
  std::shared_ptr<const kestrovan::FrameLevels> Levels;
};

MissionLimits LimitsFor(const Mission& m) {
  auto limits = std::make_shared<kestrovan::LimitSet>();
  auto levels = std::make_shared<kestrovan::FrameLevels>();
  levels->Beyond.assign(m.Frames->Count(), 0);
  for (const Column& column : m.Channels) {
    std::vector<double> values;
    for (const double v : column->Values) {
      if (!std::isnan(v)) values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double share) {
      return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
    };
    kestrovan::ChannelLimits& c = limits->Channels[static_cast<std::size_t>(column->Channel)];
    c.Checked = true;
    c.Red = {at(0.05), at(0.9)};
    c.Yellow = {at(0.15), at(0.8)};
    for (std::size_t f = 0; f < column->Values.size(); ++f) {
      if (kestrovan::Judge(c, column->Values[f]).Severity != kestrovan::Level::Within)
        levels->Beyond[f] |= 1U << column->Channel;
    }
  }
  levels->Worst.assign(m.Frames->Count(), kestrovan::Level::Within);
  levels->TurnedRed.assign(m.Frames->Count(), 0);
  return {std::move(limits), std::move(levels)};
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int channelCount = argc > 2 ? std::atoi(argv[2]) : 1;
  const bool withLimits = argc > 3 && std::string(argv[3]) == "limits";
  const Mission m = Generate(frames);
  ChannelChart chart;
  chart.resize(1200, 500);
  chart.show();
  QApplication::processEvents();
  QWidget* viewport = chart.viewport();

  auto time = [&](auto&& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    viewport->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
  };
  std::vector<double> paintMs;
  auto timeSteps = [&](auto&& step, int count) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer timer;
      timer.start();
      const double cpuStart = CpuMs();
      step(i);
      const qint64 handled = timer.nsecsElapsed();
      viewport->repaint();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      cpu.push_back(CpuMs() - cpuStart);
      paintMs.push_back(static_cast<double>(timer.nsecsElapsed() - handled) / 1e6);
    }
    return Summarise(ms, cpu);
  };
  double limitsMs = 0;
  if (withLimits) {
    const MissionLimits limits = LimitsFor(m);
    chart.Plot(m.With(4));
    // Marking the points beyond the limits of four channels, once per
    // limits (and per plot).
    limitsMs = time([&] { chart.SetLimits(limits.Limits, limits.Levels); });
    chart.Plot({});
  }
  const double firstPlot = time([&] { chart.Plot(m.With(1)); });
  const Figures another = timeSteps([&](int i) { chart.Plot(m.With(i % 2 == 1 ? 3 : 2)); }, 6);
  // The steps below with as many channels as asked (the default chart: one).
  const auto shown = static_cast<std::size_t>(std::clamp(channelCount, 1, 4));
  chart.Plot(m.With(shown));

  auto wheel = [viewport](QPointF at, int notches) {
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  const QPointF centre = QRectF(viewport->rect()).center();
  struct Row {
    const char* name;
    Figures figures;
  };
  std::vector<Row> rows;
  for (ChartAxis axis : {ChartAxis::ReceiveTime, ChartAxis::Frames, ChartAxis::BusTime}) {
    const char* names[] = {"archive order", "receive time", "BusTime"};
    const char* name = names[static_cast<int>(axis)];
    double ms = time([&] { chart.SetAxis(axis); });
    std::printf("switch to %-14s %8.2f ms\n", name, ms);
    const Figures zoomIn = timeSteps([&](int) { wheel(centre, 1); }, 40);
    const Figures zoomOut = timeSteps([&](int) { wheel(centre, -1); }, 40);
    wheel(centre, 8);
    QPointF at = centre;
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    at += QPointF(5, 0);
    mouse(QEvent::MouseMove, at, Qt::LeftButton);
    const Figures pan = timeSteps(
        [&](int i) {
          at += QPointF(i % 20 < 10 ? -25 : 25, 0);
          mouse(QEvent::MouseMove, at, Qt::LeftButton);
        },
        40);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    chart.ResetView();
    static std::vector<std::string> labels;
    labels.push_back(std::string("zoom in, ") + name);
    rows.push_back({labels.back().c_str(), zoomIn});
    labels.push_back(std::string("zoom out, ") + name);
    rows.push_back({labels.back().c_str(), zoomOut});
    labels.push_back(std::string("drag pan, ") + name);
    rows.push_back({labels.back().c_str(), pan});
  }

  std::printf("of which repaint: median %.2f ms\n", Median(paintMs));
  std::printf("%d frames; first plot (1 channel) %.1f ms; steps with %zu channel(s)%s\n", frames,
              firstPlot, shown, withLimits ? ", with limits" : "");
  if (withLimits) std::printf("limits set on 4 channels: %.1f ms\n", limitsMs);
  std::printf("%-28s %10s %10s %10s\n", "step", "median ms", "slowest ms", "median CPU");
  rows.insert(rows.begin(), {"plot another channel", another});
  for (const Row& r : rows) {
    std::printf("%-28s %10.2f %10.2f %10.2f\n", r.name, r.figures.median, r.figures.slowest,
                r.figures.cpuMedian);
  }
  return 0;
}
