#pragma once

#include <time.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

// What the window benchmarks share: the CPU clock of the thread that runs
// the window, a step's CPU time and the median of several, and the user's
// wheel and mouse on a widget.
namespace kestrovan::bench {

inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The thread's CPU time one step takes (the window's work alone, whatever
// else the machine runs).
template <typename Step>
double CpuOf(Step&& step) {
  const double start = ThreadCpuMilliseconds();
  step();
  return ThreadCpuMilliseconds() - start;
}

inline double Median(std::vector<double> ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// `notches` wheel notches at `at` (positive: away from the user, zooming in).
inline void Wheel(QWidget* widget, QPointF at, int notches) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// A press, move or release of the left button at `at`.
inline void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace kestrovan::bench
