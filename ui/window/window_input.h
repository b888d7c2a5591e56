#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QScrollBar;
class QWidget;

namespace kestrovan::ui {

// Left/Right step one frame, Page Up/Down ten, Home/End go to the first and
// last frame, wherever the keyboard focus is in `window`: the keys move the
// scroll bar, whose change handler shows the frame and the counter. They do
// nothing while `haveFrames` says no log with frames is open (before the
// first log the bar's range is not a log's). Escape runs `escape` (the chart
// shows the whole log again).
class FrameStepKeys : public QObject {
  Q_OBJECT
 public:
  FrameStepKeys(QWidget* window, QScrollBar* bar, std::function<bool()> haveFrames,
                std::function<void()> escape);
  bool eventFilter(QObject* watched, QEvent* event) override;

  static constexpr int kPageFrames = 10;

 private:
  QWidget* window_;
  QScrollBar* bar_;
  std::function<bool()> haveFrames_;
  std::function<void()> escape_;
};

// Clicks on a channel row's option button or name label: a plain click on
// the name selects the channel as its button does; Ctrl+click on either adds
// (or takes away) the channel in the chart.
class ChannelRowClicks : public QObject {
  Q_OBJECT
 public:
  ChannelRowClicks(QObject* parent, std::function<void(int)> select,
                   std::function<void(int)> toggleInChart);
  void Watch(QWidget* control, int channel, bool isLabel);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    int channel;
    bool isLabel;
  };
  std::map<QObject*, Watched> watched_;
  std::function<void(int)> select_;
  std::function<void(int)> toggleInChart_;
};

// A log file dropped onto the window is opened as File > Open would; a drag
// of anything else (several files, a folder, a device) is refused.
class LogDrop : public QObject {
  Q_OBJECT
 public:
  LogDrop(QWidget* window, std::function<void(const QString&)> open);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QString&)> open_;
};

}  // namespace kestrovan::ui
