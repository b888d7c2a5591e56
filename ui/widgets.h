#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProxyStyle>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ui/platform.h"

class QLineEdit;

namespace kestrovan::ui {

// Background and text colour of one control, as &H00BBGGRR values. Every
// control gets its colours and font set explicitly, so nothing is inherited
// from a bold group caption or a coloured parent by accident.
void SetColours(QWidget* widget, std::uint32_t background, std::uint32_t text);
void SetTextColour(QWidget* widget, const QColor& text);
void SetBackground(QWidget* widget, const QColor& background);

// Read-only text boxes show the start of their text (a long path or status
// would otherwise show only its end); a text that does not fit its box is
// also the box's tooltip, in full.
void ShowText(QLineEdit* box, const QString& text);

// For boxes whose longest texts barely fit (value boxes, frame counter): the
// text may use the box's whole inside, without the line edit's own side
// margins. Call once when the box is made.
void UseWholeWidth(QLineEdit* box);

// A box that a later control partly covers at its bottom (value boxes are
// higher than their rows are apart) centres its text in the part that shows.
// Call once the controls around it are placed.
void CentreTextInVisiblePart(QLineEdit* box);

// ShowText for such a box: a text too wide for it is condensed just enough,
// like a caption (never below 85 %); a text that fits keeps the plain font.
void ShowFittedText(QLineEdit* box, const QString& text);

// Whether the box shows all of `text` in its current font.
bool TextFits(const QLineEdit* box, const QString& text);

// Sets a label's caption and, when its letters would run past the label's
// edge, condenses the font just enough (never below 85 %) to keep every
// letter visible. The layout was made for a narrower font than any free one.
void SetCaption(QLabel* label, const QString& text);

// Moves a top-level window to the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// Fusion fills the inside of a group a shade darker than the window; here a
// group shows the grey the layout gives it. The frame is Fusion's own, drawn
// without its fill; everything else is left to the application's style.
// Set it on group boxes only (QWidget::setStyle does not pass it on to their
// children); one instance, owned by the window, serves all its groups.
class PlainGroupFrameStyle final : public QProxyStyle {
 public:
  explicit PlainGroupFrameStyle(QObject* owner);
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Repaints a few widgets at once while a decode run keeps the event loop
// from doing it (no user input is taken up), at most once per interval so
// that painting cannot slow a long run down.
class ThrottledRepaint {
 public:
  explicit ThrottledRepaint(std::initializer_list<QWidget*> widgets, int intervalMs = 50);
  // Paints when the interval has passed since the last paint, or at the first call.
  void Paint();
  // Whether the next Paint() paints.
  bool Due() const;

 private:
  std::vector<QWidget*> widgets_;
  int intervalMs_;
  QElapsedTimer sinceLastPaint_;
};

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
