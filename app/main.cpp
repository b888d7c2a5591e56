// kestrovan-telemetry [LOG]: the telemetry decoder's window. A log named on
// the command line is opened at start, as if chosen in the Open dialog.
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include "ui/form1.h"
#include "ui/platform.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrovan-telemetry"));
  kestrovan::ui::ApplyHouseStyle(app);

  kestrovan::ui::QtPlatform platform;
  kestrovan::ui::Form1 form(platform);
  form.show();

  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    const QString log = args.at(1);
    // Once the window is on screen, so the user sees the run.
    QTimer::singleShot(0, &form,
                       [&form, log] { form.OpenLog(QFile::encodeName(log).toStdString()); });
  }
  return QApplication::exec();
}
