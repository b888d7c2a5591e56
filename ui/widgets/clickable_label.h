#pragma once

#include <QLabel>

namespace kestrovan::ui {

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
