/*
 * Makes the program's sans-serif UI font and sets it, with the Fusion style, for the whole
 * application.
 */
#include "ui/widgets/house_style.h"

#include <QApplication>

namespace kestrovan::ui {

QFont UiFont(double points, bool bold, bool underline) {
  QFont font(QStringLiteral("Liberation Sans"));
  // The hint lets Qt fall back to another sans-serif face where Liberation Sans is missing.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

void ApplyHouseStyle(QApplication& app) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  app.setFont(UiFont());
}

}  // namespace kestrovan::ui
