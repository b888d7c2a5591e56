#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

namespace kestrovan::ui {

// Colours are given as &H00BBGGRR (blue in the high byte). A value with the
// top bit set names a system colour by its index instead: 5 is a text box's
// own background, 7 the menu text.
QColor VbColor(std::uint32_t bbggrr);

// A value beyond its limits, in its box and on the chart: red, or a dark
// amber beyond yellow. Both are readable as text on the white and on the
// chosen channel's light-yellow box, and on the chart's white plot area: a
// contrast of at least 4.5:1 against each (the usual rule for text).
inline constexpr std::uint32_t kLimitRed = 0x000000D0;
inline constexpr std::uint32_t kLimitAmber = 0x000060A0;

// Background and text colour of one control, as &H00BBGGRR values. Every
// control gets its colours and font set explicitly, so nothing is inherited
// from a bold group caption or a coloured parent by accident.
void SetColours(QWidget* widget, std::uint32_t background, std::uint32_t text);
void SetTextColour(QWidget* widget, const QColor& text);
void SetBackground(QWidget* widget, const QColor& background);

}  // namespace kestrovan::ui
