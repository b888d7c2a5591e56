#pragma once

#include <QFont>

class QApplication;

namespace kestrovan::ui {

// The windows' sans-serif font: Liberation Sans has Arial's metrics, so the
// channel names fit their labels as they were laid out.
inline constexpr double kDefaultPointSize = 8.25;
QFont UiFont(double points = kDefaultPointSize, bool bold = false, bool underline = false);

// The program-wide look: Fusion style and the UI font, so that the windows
// look the same on every desktop and in the tests.
void ApplyHouseStyle(QApplication& app);

}  // namespace kestrovan::ui
