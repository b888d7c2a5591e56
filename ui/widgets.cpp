#include "ui/widgets.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QScreen>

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
  // Labels and option buttons let their group show through: Fusion tints a
  // group's inside a shade darker, and a filled label would stand out from it.
  if (qobject_cast<QLabel*>(widget) != nullptr ||
      qobject_cast<QAbstractButton*>(widget) != nullptr) {
    widget->setAutoFillBackground(false);
  }
}

namespace {

// The width the caption's letters cover, drawn from the label's left edge.
int InkWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).tightBoundingRect(text).right() + 1;
}

}  // namespace

void SetCaption(QLabel* label, const QString& text) {
  label->setText(text);
  QFont font = label->font();
  font.setStretch(QFont::Unstretched);
  const QString letters = text.trimmed();
  constexpr int kNarrowest = 85;
  for (int stretch = 100; stretch >= kNarrowest; --stretch) {
    font.setStretch(stretch);
    if (letters.isEmpty() || InkWidth(font, letters) <= label->width()) break;
  }
  label->setFont(font);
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
