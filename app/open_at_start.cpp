#include "app/open_at_start.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "ui/window/form1.h"

namespace kestrovan::app {

namespace {

// Waits for the window's first expose: Qt paints the window while it
// handles that event, and the log is opened just after, from the event loop.
class OpenOnExpose final : public QObject {
 public:
  OpenOnExpose(ui::Form1& window, std::string logPath)
      : QObject(&window), window_(window), logPath_(std::move(logPath)) {
    window_.installEventFilter(this);
    if (window_.windowHandle() != nullptr) Watch();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      Watch();
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
               window_.windowHandle()->isExposed()) {
      OpenSoon();
    }
    return false;
  }

 private:
  void Watch() {
    QWindow* handle = window_.windowHandle();
    if (handle == nullptr || watching_) return;
    watching_ = true;
    handle->installEventFilter(this);
    if (handle->isExposed()) OpenSoon();
  }

  void OpenSoon() {
    if (scheduled_) return;
    scheduled_ = true;
    window_.removeEventFilter(this);
    if (QWindow* handle = window_.windowHandle()) handle->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
      // Paint everything once more and wait for the display to show it.
      window_.repaint();
      QGuiApplication::sync();
      window_.OpenLog(logPath_);
      deleteLater();
    });
  }

  ui::Form1& window_;
  std::string logPath_;
  bool watching_ = false;
  bool scheduled_ = false;
};

}  // namespace

void OpenLogOncePainted(ui::Form1& window, const std::string& logPath) {
  new OpenOnExpose(window, logPath);
}

}  // namespace kestrovan::app
