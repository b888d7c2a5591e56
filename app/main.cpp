// kestrovan-telemetry [--limits FILE] [LOG]: the telemetry decoder's window.
// A log named on the command line is opened at start, as if chosen in the
// Open dialog.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/open_at_start.h"
#include "ui/widgets/artwork.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/platform.h"
#include "ui/window/form1.h"

int main(int argc, char* argv[]) {
  // The command line is read as the system's bytes, before Qt sees it, so
  // that --help, --version and mistakes need no display and a log's name
  // keeps bytes that are not UTF-8.
  const kestrovan::app::CommandLine command =
      kestrovan::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto exitCode = kestrovan::app::AnswerWithoutWindow(command, stdout, stderr)) {
    return *exitCode;
  }

  // Qt gets the program's name only: the arguments are ours.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrovan-telemetry"));
  // The desktop matches the window with the installed entry and its icon.
  QApplication::setDesktopFileName(QLatin1String(kestrovan::ui::kDesktopId));
  QApplication::setWindowIcon(kestrovan::ui::ProgramIcon());
  kestrovan::ui::ApplyHouseStyle(app);

  kestrovan::ui::QtPlatform platform;
  kestrovan::ui::Form1 form(platform);
  if (!command.LogPath.empty()) kestrovan::app::OpenLogOncePainted(form, command.LogPath);
  form.show();
  const std::string limits =
      kestrovan::app::LimitsAtStart(command, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!limits.empty()) form.UseLimitsFile(limits);
  return QApplication::exec();
}
