// ui_window_shots OUT_DIR [LOG [CHANNEL]]: renders the main window (with LOG
// opened and CHANNEL selected, when given) and the about window into PNG
// files, for the pictures in docs/. Run it under a real display or Xvfb.
#include <QApplication>
#include <QDir>
#include <QTimer>

#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) return 2;
  const QDir out(args.at(1));

  kestrovan::ui::QtPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();
  if (argc > 2) form.OpenLog(argv[2]);
  if (args.size() > 3) form.SelectChannel(args.at(3).toInt());
  form.findChild<QAction*>(QStringLiteral("MnuInfo"))->trigger();

  // Let both windows paint once before grabbing them.
  QTimer::singleShot(500, &app, [&] {
    form.grab().save(out.filePath(QStringLiteral("main-window-grab.png")));
    form.AboutWindow()->grab().save(out.filePath(QStringLiteral("about-window.png")));
    QApplication::quit();
  });
  return QApplication::exec();
}
