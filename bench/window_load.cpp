// window-load: opens one log in the main window, offscreen, and prints what
// the window shows; scripts/bench.py measures its time and peak memory.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "ui/form1.h"
#include "ui/platform.h"

namespace {

// The desktop, reduced to what a measurement needs: no dialogs.
class BenchPlatform final : public kestrovan::ui::Platform {
 public:
  QString ChooseLogFile(QWidget*) override { return {}; }
  bool ShellOpen(const QString&) override { return false; }
  void SetWaitPointer(bool) override {}
  void Warn(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "warning: %s\n", qPrintable(text));
  }
  void EndProgram() override {}
};

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-load LOG\n");
    return 2;
  }
  BenchPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  form.OpenLog(argv[1]);
  std::printf("%d frames; status: %s\n", form.State().Telemetry.FrameCount,
              qPrintable(form.findChild<QLineEdit*>(QStringLiteral("Text4"))->text()));
  return 0;
}
