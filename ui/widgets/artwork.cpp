/*
 * Draws the program's satellite artwork in code with QPainter. One shared routine paints the
 * satellite in its own unit coordinates, and each caller first translates, scales and rotates the
 * painter to place and size it. SatellitePicture paints a sky gradient, stars and the Earth's limb
 * into a pixmap, then the satellite. PaintSatelliteIcon fits the satellite into a square, which
 * SatelliteIcon renders at 16, 32 and 64 pixels, and ProgramIcon falls back to that drawn icon.
 */
#include "ui/widgets/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace kestrovan::ui {

namespace {

// Draws the satellite centred on (0, 0) with a body of about 2 x 2 units:
// a gold cube, two blue solar wings and a whip antenna.
void DrawSatellite(QPainter& p) {
  // Saving and restoring keeps the pens and brushes set here from reaching the caller. Pen widths
  // are in the caller's scaled units, so lines thicken with the drawing.
  p.save();
  p.setPen(QPen(QColor(40, 40, 60), 0.08));

  // Solar wings with their cell grid.
  for (const double side : {-1.0, 1.0}) {
    // The wings mirror each other: side -1 spans x from -4.2 to -1.4, side +1 from 1.4 to 4.2, and
    // the strut joins the body's edge at ±1 to the wing at ±1.4.
    const QRectF wing(side < 0 ? -4.2 : 1.4, -0.7, 2.8, 1.4);
    p.drawLine(QPointF(side * 1.0, 0), QPointF(side * 1.4, 0));
    p.setBrush(QColor(30, 70, 150));
    p.drawRect(wing);
    p.setPen(QPen(QColor(150, 180, 230), 0.05));
    // Three lines at quarter widths split the wing into four cell columns, e.g. for the left wing
    // at x = -3.5, -2.8 and -2.1.
    for (int i = 1; i < 4; ++i) {
      const double x = wing.left() + wing.width() * i / 4;
      p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
    }
    p.drawLine(QPointF(wing.left(), 0), QPointF(wing.right(), 0));
    // The grid pen replaced the outline pen, so it is set back for the next wing and the body.
    p.setPen(QPen(QColor(40, 40, 60), 0.08));
  }

  // The body.
  QLinearGradient gold(QPointF(-1, -1), QPointF(1, 1));
  gold.setColorAt(0, QColor(250, 215, 110));
  gold.setColorAt(1, QColor(185, 130, 40));
  p.setBrush(gold);
  p.drawRect(QRectF(-1, -1, 2, 2));
  p.setBrush(QColor(60, 60, 70));
  p.drawEllipse(QPointF(0, 0), 0.35, 0.35);

  // Antenna.
  p.drawLine(QPointF(0.6, -1), QPointF(1.3, -2.0));
  p.setBrush(QColor(220, 40, 40));
  p.drawEllipse(QPointF(1.3, -2.0), 0.15, 0.15);
  p.restore();
}

}  // namespace

QPixmap SatellitePicture(QSize size) {
  // The pixmap is not cleared first because the sky gradient covers all of it.
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  // Night sky with a few stars.
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(5, 10, 35));
  sky.setColorAt(1, QColor(20, 40, 90));
  p.fillRect(pixmap.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 230, 255));
  constexpr std::array<std::array<double, 2>, 9> kStars{{{0.05, 0.15},
                                                         {0.18, 0.55},
                                                         {0.31, 0.10},
                                                         {0.44, 0.35},
                                                         {0.62, 0.08},
                                                         {0.73, 0.42},
                                                         {0.86, 0.18},
                                                         {0.94, 0.60},
                                                         {0.55, 0.62}}};
  for (const auto& star : kStars) {
    // Stars are placed as fractions of the size, so they scale with it: at 200 x 100 the first
    // star sits at (10, 15).
    p.drawEllipse(QPointF(star[0] * size.width(), star[1] * size.height()), 0.9, 0.9);
  }

  // The Earth's limb along the bottom edge.
  const double radius = size.width() * 1.2;
  // The circle's centre lies one radius below 78 % of the height, so only its top arc shows. At
  // 300 x 200 the radius is 360 and the centre is at y 516, so the limb starts at y 156. The
  // gradient lightens only over the outer 3 % of the radius, giving a thin bright rim.
  const QPointF earthCentre(size.width() * 0.5, size.height() * 0.78 + radius);
  QRadialGradient earth(earthCentre, radius);
  earth.setColorAt(0.97, QColor(30, 90, 170));
  earth.setColorAt(1.0, QColor(120, 190, 255));
  p.setBrush(earth);
  p.drawEllipse(earthCentre, radius, radius);

  p.translate(size.width() * 0.5, size.height() * 0.42);
  // One unit becomes a seventh of the height: at 200 pixels high the 2-unit body is about 57
  // pixels and the 8.4-unit wingspan about 240.
  p.scale(size.height() / 7.0, size.height() / 7.0);
  p.rotate(-12);
  DrawSatellite(p);
  return pixmap;
}

void PaintSatelliteIcon(QPainter& p, double side) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling by side/9 fits the 8.4-unit wingspan into the square. The 8 % downward shift leaves
  // room for the antenna tip above the body.
  p.translate(side / 2.0, side / 2.0 + side * 0.08);
  p.scale(side / 9.0, side / 9.0);
  p.rotate(-20);
  DrawSatellite(p);
  p.restore();
}

QIcon SatelliteIcon() {
  QIcon icon;
  for (const int side : {16, 32, 64}) {
    QPixmap pixmap(side, side);
    // The fill makes the corners outside the satellite transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintSatelliteIcon(p, side);
    // Ending the painter finishes the painting before the pixmap is added to the icon.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon ProgramIcon() {
  return QIcon::fromTheme(QLatin1String(kDesktopId), SatelliteIcon());
}

}  // namespace kestrovan::ui
