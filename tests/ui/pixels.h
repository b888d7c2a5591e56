#pragma once

// Looking at the window as a person would: grabs of widgets and where their
// text's ink falls.
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace kestrovan::ui::testing {

inline QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The box of pixels (device pixels) in which two images of one size differ.
inline QRect Difference(const QImage& a, const QImage& b) {
  QRect changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

// Which columns of the area hold ink (pixels much darker than the lightest
// of the column): what a text looks like from left to right, wherever a
// line edit puts it vertically (which depends on the text's tallest glyph).
inline std::vector<bool> InkColumns(const QImage& image, const QRect& area) {
  std::vector<bool> columns;
  for (int x = area.left(); x <= area.right(); ++x) {
    int lightest = 0, darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      lightest = std::max(lightest, qGray(image.pixel(x, y)));
      darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    columns.push_back(lightest - darkest > 64);
  }
  return columns;
}

// Where the box's current text is drawn: the grab as it stands against the
// grab of the box emptied for a moment.
inline QRect TextInk(QLineEdit& box) {
  const QImage shown = Grab(box);
  const QString text = box.text();
  const int cursor = box.cursorPosition();
  box.setText(QString());
  const QImage empty = Grab(box);
  box.setText(text);
  box.setCursorPosition(cursor);
  return Difference(shown, empty);
}

// The ink of `text` drawn whole in `font`, at the box's pixel ratio.
inline QRect WholeInk(const QFont& font, const QString& text, qreal ratio) {
  const QSize size(QFontMetrics(font).horizontalAdvance(text) + 40, 60);
  QImage blank((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
  blank.setDevicePixelRatio(ratio);
  blank.fill(Qt::white);
  QImage drawn = blank;
  QPainter painter(&drawn);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(20, 40), text);
  painter.end();
  return Difference(drawn, blank);
}

// The colour most pixels of the rectangle have.
inline QRgb MostCommonColour(const QImage& image, const QRect& area) {
  QMap<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  }
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return best;
}

}  // namespace kestrovan::ui::testing
