#pragma once

#include <QProxyStyle>

namespace kestrovan::ui {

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

}  // namespace kestrovan::ui
