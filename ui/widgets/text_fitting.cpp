#include "ui/widgets/text_fitting.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace kestrovan::ui {

namespace {

// Captions and box texts are condensed in steps of 1 % down to this width.
constexpr int kNarrowestStretch = 85;

// The first font from the plain width down to the narrowest that makes
// `fits` true; the narrowest when none does.
template <typename Fits>
QFont CondensedToFit(QFont font, Fits fits) {
  for (int stretch = 100; stretch >= kNarrowestStretch; --stretch) {
    font.setStretch(stretch);
    if (fits(font)) break;
  }
  return font;
}

// The width the caption's letters cover, drawn from the label's left edge.
int InkWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).tightBoundingRect(text).right() + 1;
}

// A line edit keeps this many pixels between its frame and its text on
// either side, whatever its text margins.
constexpr int kLineEditSideMargin = 2;

// The pixels a box's text may cover: the inside of its frame less its text
// margins and the line edit's own side margins, and one pixel for the text
// cursor, which the line edit keeps room for even when read-only. A
// right-aligned text is drawn one pixel further left still.
int TextRoom(const QLineEdit* box) {
  QStyleOptionFrame option;
  option.initFrom(box);
  option.lineWidth =
      box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
  const QMargins margins = box->textMargins();
  const int rightAligned = (box->alignment() & Qt::AlignRight) ? 1 : 0;
  return contents.width() - margins.left() - margins.right() - 2 * kLineEditSideMargin - 1 -
         rightAligned;
}

// Rounded up: on a high-density screen a fraction of a pixel is a device pixel.
int TextWidth(const QFont& font, const QString& text) {
  return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace

bool TextFits(const QLineEdit* box, const QString& text) {
  return TextWidth(box->font(), text) <= TextRoom(box);
}

void ShowText(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
  box->setToolTip(TextFits(box, text) ? QString() : text);
}

void ShowElidedText(QLineEdit* box, const QString& text) {
  const bool fits = TextFits(box, text);
  box->setText(fits ? text
                    : QFontMetrics(box->font()).elidedText(text, Qt::ElideRight, TextRoom(box)));
  box->setCursorPosition(0);
  box->setToolTip(fits ? QString() : text);
}

void UseWholeWidth(QLineEdit* box) {
  QMargins margins = box->textMargins();
  margins.setLeft(-kLineEditSideMargin);
  margins.setRight(-kLineEditSideMargin);
  box->setTextMargins(margins);
}

void CentreTextInVisiblePart(QLineEdit* box) {
  // Controls made after the box lie above it.
  const QRect own = box->geometry();
  int hidden = 0;
  bool above = false;
  for (const QObject* sibling : box->parentWidget()->children()) {
    if (sibling == box) {
      above = true;
      continue;
    }
    const auto* widget = qobject_cast<const QWidget*>(sibling);
    if (!above || widget == nullptr || !widget->geometry().intersects(own)) continue;
    if (widget->y() > own.y()) hidden = std::max(hidden, own.bottom() - widget->y() + 1);
  }
  // The hidden rows include the box's lower frame line.
  const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  QMargins margins = box->textMargins();
  margins.setBottom(std::max(0, hidden - frame));
  box->setTextMargins(margins);
}

void ShowFittedText(QLineEdit* box, const QString& text) {
  const int room = TextRoom(box);
  box->setFont(CondensedToFit(
      box->font(), [room, &text](const QFont& font) { return TextWidth(font, text) <= room; }));
  ShowText(box, text);
}

void SetCaption(QLabel* label, const QString& text) {
  label->setText(text);
  const QString letters = text.trimmed();
  label->setFont(CondensedToFit(label->font(), [label, &letters](const QFont& font) {
    return letters.isEmpty() || InkWidth(font, letters) <= label->width();
  }));
}

}  // namespace kestrovan::ui
