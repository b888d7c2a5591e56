#pragma once

#include <QRect>

namespace kestrovan::ui {

// The window layouts are given in twips (1/1440 inch). At 96 DPI a logical
// pixel is 15 twips; Qt scales logical pixels on high-DPI screens.
inline constexpr int kTwipsPerPixel = 15;
int Px(int twips);
QRect TwipsRect(int x, int y, int width, int height);

}  // namespace kestrovan::ui
