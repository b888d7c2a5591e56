/*
 * Converts twips to logical pixels, rounded to the nearest: 100 twips is 6.67 pixels and gives 7.
 */
#include "ui/widgets/twips.h"

#include <cmath>

namespace kestrovan::ui {

int Px(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

QRect TwipsRect(int x, int y, int width, int height) {
  return QRect(Px(x), Px(y), Px(width), Px(height));
}

}  // namespace kestrovan::ui
