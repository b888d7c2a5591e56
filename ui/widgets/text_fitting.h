#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace kestrovan::ui {

// Read-only text boxes show the start of their text (a long path or status
// would otherwise show only its end); a text that does not fit its box is
// also the box's tooltip, in full.
void ShowText(QLineEdit* box, const QString& text);
// The same, a text that does not fit cut with an ellipsis, so that the line
// shows it goes on (the status line).
void ShowElidedText(QLineEdit* box, const QString& text);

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

}  // namespace kestrovan::ui
