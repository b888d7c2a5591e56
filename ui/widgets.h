#pragma once

#include <QLabel>
#include <QString>
#include <cstdint>

#include "ui/platform.h"

namespace kestrovan::ui {

// Background and text colour of one control, as &H00BBGGRR values. Every
// control gets its colours and font set explicitly, so nothing is inherited
// from a bold group caption or a coloured parent by accident.
void SetColours(QWidget* widget, std::uint32_t background, std::uint32_t text);
void SetTextColour(QWidget* widget, const QColor& text);
void SetBackground(QWidget* widget, const QColor& background);

// Sets a label's caption and, when its letters would run past the label's
// edge, condenses the font just enough (never below 85 %) to keep every
// letter visible. The layout was made for a narrower font than any free one.
void SetCaption(QLabel* label, const QString& text);

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// A label that reports a click, for the about window's links.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kestrovan::ui
