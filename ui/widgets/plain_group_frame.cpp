/*
 * A proxy style that draws group box frames with the application's own style and then clears their
 * fill, so a group shows the window's background. Every other element passes straight through to
 * the base style.
 */
#include "ui/widgets/plain_group_frame.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>

namespace kestrovan::ui {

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
  // The image is sized in device pixels so the frame stays sharp: a 100×40 rect at ratio 2 gives a
  // 200×80 image.
  QImage frame((QSizeF(option->rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(ratio);
  frame.fill(Qt::transparent);
  {
    QStyleOptionFrame moved = *frameOption;
    // The base style draws into the image's own coordinates, starting at its corner.
    moved.rect.moveTopLeft(QPoint(0, 0));
    QPainter aside(&frame);
    QProxyStyle::drawPrimitive(element, &moved, &aside, widget);
  }
  // The centre pixel is taken as the fill colour; every pixel exactly equal to it becomes 0, fully
  // transparent in premultiplied ARGB.
  const QRgb fill = frame.pixel(frame.width() / 2, frame.height() / 2);
  for (int y = 0; y < frame.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < frame.width(); ++x) {
      if (line[x] == fill) line[x] = 0;
    }
  }
  // The image's device pixel ratio makes it cover exactly option->rect.
  painter->drawImage(option->rect.topLeft(), frame);
}

}  // namespace kestrovan::ui
