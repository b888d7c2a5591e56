#pragma once

// A main window shown on the offscreen screen, with what a test needs to
// look at its pixels as they stand, not as a fresh render would draw them.
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ui/chart/channel_chart.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {

// The pixels the window has on screen now (its backing store): what is left
// of earlier paints shows here, where QWidget::grab() would paint afresh.
inline QImage LivePixels(QWidget& window) {
  return window.windowHandle()
      ->screen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

inline QImage FreshPixels(QWidget& window) {
  return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `area` that differ clearly (antialiasing aside) between a and b.
inline int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
              std::abs(qBlue(p) - qBlue(q)) >
          60) {
        ++count;
      }
    }
  }
  return count;
}

class ShownWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  // The sample log of three passes and 120 frames.
  QString SampleLog() {
    const QString log = dir.filePath(QStringLiteral("ground-station-log.txt"));
    WriteBytes(log, ReadBytes(QStringLiteral(KESTROVAN_EXAMPLES "/ground-station-log.txt")));
    return log;
  }

  ChannelChart* Chart() { return Control<ChannelChart>(form, "MSChart1"); }
  // The chart's place in the window's pixels.
  QRect ChartArea() { return QRect(Chart()->mapTo(&form, QPoint(0, 0)), Chart()->size()); }
  // Lets the window paint what is pending: until the pixels on screen stay
  // the same for a while (a busy machine may paint late), at most a second.
  void Settle() {
    QImage last = LivePixels(form);
    for (int i = 0; i < 50; ++i) {
      QTest::qWait(20);
      QImage now = LivePixels(form);
      if (now == last) return;
      last = std::move(now);
    }
  }
};

}  // namespace kestrovan::ui::testing
