/*
 * Turns &H00BBGGRR numbers into QColor and writes colours into one widget's palette. SetColours
 * converts both values with VbColor, then passes them to SetBackground and SetTextColour.
 */
#include "ui/widgets/colours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace kestrovan::ui {

QColor VbColor(std::uint32_t bbggrr) {
  // With the top bit set, the low byte is a system colour index. Indices other than 5 and 7 give
  // the window background.
  constexpr std::uint32_t kSystemColour = 0x80000000u;
  if ((bbggrr & kSystemColour) != 0) {
    // The system colours the windows use: a text box's background (5) and
    // the menu text (7).
    switch (bbggrr & 0xFF) {
      case 5:
        return QApplication::palette().color(QPalette::Base);
      case 7:
        return QApplication::palette().color(QPalette::WindowText);
      default:
        return QApplication::palette().color(QPalette::Window);
    }
  }
  // For example, 0x000060A0 gives red 160, green 96 and blue 0.
  return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                static_cast<int>((bbggrr >> 16) & 0xFF));
}

void SetBackground(QWidget* widget, const QColor& background) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Button, background);
  widget->setPalette(palette);
  // Without auto-fill the widget does not paint its own Window colour, so the parent's would show
  // through.
  widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& text) {
  QPalette palette = widget->palette();
  // Only the active and inactive groups are set, so disabled text keeps the style's colour.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::ButtonText, text);
  }
  widget->setPalette(palette);
}

void SetColours(QWidget* widget, std::uint32_t background, std::uint32_t text) {
  SetBackground(widget, VbColor(background));
  SetTextColour(widget, VbColor(text));
}

}  // namespace kestrovan::ui
