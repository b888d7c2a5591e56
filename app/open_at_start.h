#pragma once

#include <string>

namespace kestrovan::ui {
class Form1;
}

namespace kestrovan::app {

// Opens the log named on the command line once the window is on the screen
// and painted in full, so that the user sees the window, the log's path and
// the growing count while the log is decoded (the run holds the event loop).
// Call before or after showing the window; nothing happens until it is shown.
void OpenLogOncePainted(ui::Form1& window, const std::string& logPath);

}  // namespace kestrovan::app
