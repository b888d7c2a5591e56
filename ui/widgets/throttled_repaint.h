#pragma once

#include <QElapsedTimer>
#include <initializer_list>
#include <vector>

class QWidget;

namespace kestrovan::ui {

// Repaints a few widgets at once while a decode run keeps the event loop
// from doing it (no user input is taken up), at most once per interval so
// that painting cannot slow a long run down.
class ThrottledRepaint {
 public:
  explicit ThrottledRepaint(std::initializer_list<QWidget*> widgets, int intervalMs = 50);
  // Paints when the interval has passed since the last paint, or at the first call.
  void Paint();
  // Whether the next Paint() paints.
  bool Due() const;

 private:
  std::vector<QWidget*> widgets_;
  int intervalMs_;
  QElapsedTimer sinceLastPaint_;
};

}  // namespace kestrovan::ui
