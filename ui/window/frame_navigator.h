#pragma once

#include <QObject>

class QLineEdit;
class QScrollBar;
class QWidget;

namespace kestrovan::ui {

// The frame counter (Text2, "#5 / 120") and the scroll bar (HScroll1) that
// choose the frame the window shows. The bar's position is the frame; the
// stepping keys, Go to Frame and a click on the chart move it too.
class FrameNavigator final : public QObject {
  Q_OBJECT
 public:
  // Builds the counter and the bar in `client`.
  FrameNavigator(QWidget* client, QObject* parent);

  // A new log of `frameCount` frames: frame 1 (or "#0 / 0" and a disabled
  // bar without frames). Says nothing through FrameChosen: the window shows
  // the frame itself, once.
  void Reset(int frameCount);
  // The log grew to `frameCount` frames: whoever watched the newest frame
  // keeps watching the newest one; anyone else stays where they are.
  void Grow(int frameCount);

  // The frame the bar stands at.
  // The counter as wide as an archive's seven-digit counts need, or as the
  // form has it.
  void SetWideCounter(bool wide);

  int Position() const;
  void GoTo(int frame);
  bool HasFrames() const { return frameCount_ > 0; }

  QScrollBar* ScrollBar() const { return bar_; }

 signals:
  // The user moved the bar to `frame` (1..999, or 1..the frames of an archive).
  void FrameChosen(int frame);

 private:
  void SetRange(int frameCount, int position);
  void ShowCounter();
  void BarMoved(int position);

  QLineEdit* counter_;
  QScrollBar* bar_;
  int frameCount_ = 0;
};

}  // namespace kestrovan::ui
