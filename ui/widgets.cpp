#include "ui/widgets.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace kestrovan::ui {

void SetBackground(QWidget* widget, const QColor& background) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Button, background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& text) {
  QPalette palette = widget->palette();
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

PlainGroupFrameStyle::PlainGroupFrameStyle(QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
  setParent(owner);
}

void PlainGroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                         QPainter* painter, const QWidget* widget) const {
  const auto* frameOption = qstyleoption_cast<const QStyleOptionFrame*>(option);
  if (element != PE_FrameGroupBox || frameOption == nullptr || option->rect.isEmpty()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // The base style's frame is drawn aside; its fill is one translucent
  // colour all over the middle, and every pixel of that colour is cleared.
  const qreal ratio = painter->device()->devicePixelRatioF();
  QImage frame((QSizeF(option->rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(ratio);
  frame.fill(Qt::transparent);
  {
    QStyleOptionFrame moved = *frameOption;
    moved.rect.moveTopLeft(QPoint(0, 0));
    QPainter aside(&frame);
    QProxyStyle::drawPrimitive(element, &moved, &aside, widget);
  }
  const QRgb fill = frame.pixel(frame.width() / 2, frame.height() / 2);
  for (int y = 0; y < frame.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      if (line[x] == fill) line[x] = 0;
    }
  }
  painter->drawImage(option->rect.topLeft(), frame);
}

ThrottledRepaint::ThrottledRepaint(std::initializer_list<QWidget*> widgets, int intervalMs)
    : widgets_(widgets), intervalMs_(intervalMs) {}

bool ThrottledRepaint::Due() const {
  return !sinceLastPaint_.isValid() || sinceLastPaint_.elapsed() >= intervalMs_;
}

void ThrottledRepaint::Paint() {
  if (!Due()) return;
  for (QWidget* widget : widgets_) widget->repaint();
  sinceLastPaint_.restart();
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace kestrovan::ui
