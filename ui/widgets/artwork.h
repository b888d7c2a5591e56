#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace kestrovan::ui {

// The program's name on the desktop: its desktop entry, its icon in the icon
// theme and its AppStream metainfo all carry it.
inline constexpr const char* kDesktopId = "org.kestrovan.Telemetry";

// The about window's picture: the satellite over the Earth's limb, drawn in
// code so the program needs no image files.
QPixmap SatellitePicture(QSize size);

// The icon: the satellite alone, painted into the square (0, 0)-(side, side)
// of any paint device. The window icon and the icon files installed for the
// desktop are both drawn by this one function.
void PaintSatelliteIcon(QPainter& p, double side);

// The drawn icon at the usual window icon sizes.
QIcon SatelliteIcon();

// The windows' icon: the installed one from the desktop's icon theme, or the
// drawn one where the program is not installed.
QIcon ProgramIcon();

}  // namespace kestrovan::ui
