#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace kestrovan::ui {

// The about window's picture: the satellite over the Earth's limb, drawn in
// code so the program needs no image files.
QPixmap SatellitePicture(QSize size);

// The windows' icon: the satellite alone, at the usual icon sizes.
QIcon SatelliteIcon();

}  // namespace kestrovan::ui
