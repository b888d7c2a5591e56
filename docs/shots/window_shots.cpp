// ui_window_shots OUT_DIR [LOG [CHANNEL [features]]]: renders the main window
// (with LOG opened and CHANNEL selected, when given) and the about window
// into PNG files, for the pictures in docs/. With "features", also the
// chart's states: several channels zoomed in with a read-out, BusTime to
// scale, and frames that are not whole. Run it under a real display or Xvfb.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_plot_item.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/platform.h"
#include "ui/window/form1.h"
#include "ui/window/form2.h"

namespace {

using kestrovan::ui::ChannelChart;
using kestrovan::ui::ChartPlotItem;
using kestrovan::ui::Form1;

void Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The lines the chart draws.
const ChartPlotItem* PlotOf(ChannelChart& chart) {
  for (QGraphicsItem* item : chart.scene()->items()) {
    if (const auto* plot = dynamic_cast<const ChartPlotItem*>(item)) return plot;
  }
  return nullptr;
}

// Where the first channel's point of frame `frame` is drawn in the chart's
// view (its first line: evenly spaced, one line holds every point).
QPointF PointOfFrame(ChannelChart& chart, int frame) {
  auto* line = qobject_cast<QLineSeries*>(chart.chart()->series().front());
  const ChartPlotItem* plot = PlotOf(chart);
  if (plot != nullptr && !plot->Lines().empty()) {
    for (const QList<QPointF>& drawn : plot->Lines().front()) {
      for (const QPointF& p : drawn) {
        if (p.x() == frame)
          return chart.mapFromScene(
              chart.chart()->mapToScene(chart.chart()->mapToPosition(p, line)));
      }
    }
  }
  const QPointF x(frame, 0);
  return chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->mapToPosition(x, line)));
}

// The pointer resting on the first channel's point of frame `frame`, as the
// mouse would put it.
void Hover(ChannelChart& chart, int frame) {
  const QPointF at = PointOfFrame(chart, frame);
  QMouseEvent move(QEvent::MouseMove, at, chart.viewport()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(chart.viewport(), &move);
}

// The wheel turned by `notches` over frame `frame`.
void ZoomAt(ChannelChart& chart, int frame, int notches) {
  const QPointF at = PointOfFrame(chart, frame);
  QWheelEvent wheel(at, chart.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(chart.viewport(), &wheel);
}

// A copy of the log with one frame line cut short and "ZZ" in another.
QString DamagedCopy(const QString& log, const QTemporaryDir& dir) {
  QFile in(log);
  if (!in.open(QIODevice::ReadOnly)) return log;
  QList<QByteArray> lines = in.readAll().split('\n');
  int frame = 0;
  for (QByteArray& line : lines) {
    const int at = static_cast<int>(line.indexOf("kestrovan.org "));
    if (at < 0) continue;
    ++frame;
    if (frame == 8) line.truncate(at + 14 + 38);
    if (frame == 12) line.replace(at + 32, 2, "ZZ");
  }
  const QString path = dir.filePath(QStringLiteral("pass-with-bad-frames.txt"));
  QFile out(path);
  if (out.open(QIODevice::WriteOnly)) out.write(lines.join('\n'));
  return path;
}

void FeatureShots(Form1& form, const QString& log, const QDir& out) {
  auto* chart = form.findChild<ChannelChart*>(QStringLiteral("MSChart1"));
  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));

  // Battery and bus voltage with a panel current, zoomed into the first pass.
  form.SelectChannel(16);
  form.ToggleChartChannel(19);
  form.ToggleChartChannel(0);
  ZoomAt(*chart, 20, 4);
  bar->setValue(22);
  Pause(200);
  Hover(*chart, 24);
  Pause(200);
  form.grab().save(out.filePath(QStringLiteral("main-window-channels.png")));

  // The whole log to scale: the three passes with the gaps between them.
  form.SelectChannel(25);
  chart->SetTimeToScale(true);
  bar->setValue(1);
  Pause(200);
  form.grab().save(out.filePath(QStringLiteral("main-window-time-scale.png")));
  chart->SetTimeToScale(false);

  // Frames that are not whole: hollow points and the status line.
  const QTemporaryDir dir;
  form.findChild<QAction*>(QStringLiteral("WriteTLMFile"))->setChecked(false);
  form.OpenLog(QFile::encodeName(DamagedCopy(log, dir)).toStdString());
  form.SelectChannel(25);
  ZoomAt(*chart, 10, 8);
  bar->setValue(12);
  Pause(200);
  form.grab().save(out.filePath(QStringLiteral("main-window-not-whole.png")));
}

// A mission archive: battery voltage and a panel current over the months,
// along receive time.
void MissionShot(Form1& form, const QDir& out) {
  form.SelectChannel(16);
  form.ToggleChartChannel(0);
  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  bar->setValue(bar->maximum() / 2);
  // A few days around the frame shown: the passes and the gaps between them.
  auto* chart = form.findChild<QChartView*>(QStringLiteral("MSChart1"));
  const QPointF middle = QRectF(chart->viewport()->rect()).center();
  for (int notch = 0; notch < 18; ++notch) {
    QWheelEvent wheel(middle, chart->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->viewport(), &wheel);
  }
  Pause(300);
  form.grab().save(out.filePath(QStringLiteral("main-window-mission.png")));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) return 2;
  const QDir out(args.at(1));

  kestrovan::ui::QtPlatform platform;
  Form1 form(platform);
  form.show();
  if (argc > 2) form.OpenLog(argv[2]);
  if (args.size() > 3) form.SelectChannel(args.at(3).toInt());
  form.findChild<QAction*>(QStringLiteral("MnuInfo"))->trigger();

  // Let both windows paint once before grabbing them.
  QTimer::singleShot(500, &app, [&] {
    form.grab().save(out.filePath(QStringLiteral("main-window-grab.png")));
    form.AboutWindow()->grab().save(out.filePath(QStringLiteral("about-window.png")));
    form.AboutWindow()->close();
    if (args.size() > 4 && args.at(4) == QLatin1String("features")) {
      FeatureShots(form, args.at(2), out);
    }
    if (args.size() > 4 && args.at(4) == QLatin1String("mission")) MissionShot(form, out);
    QApplication::quit();
  });
  return QApplication::exec();
}
