#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "decoder/decoder.h"
#include "limits/frame_levels.h"

class QWidget;

namespace kestrovan::ui {

class ChannelRows;
class FrameNavigator;
class LimitsInForce;
class Platform;
class ShownDocument;
class StatusLine;

// What the window shows of the limits: the values beyond them in the shown
// frame (their colour and tooltip, the status line's note), stepping to the
// next or previous frame beyond them (F8, Shift+F8), and a frame that turns
// a channel red while frames come in (a note that stays until it is shown,
// and the desktop's attention). Settings > Limits... and No Limits choose
// the limits; without any the window shows what it shows without.
class LimitsView final : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    QWidget* Window;
    Platform& Desktop;
    ChannelRows& Rows;
    StatusLine& Status;
    FrameNavigator& Navigator;
    std::function<ShownDocument&()> Shown;
    // Shows the frame at the navigator's position again (other limits).
    std::function<void()> ShowFrameAgain;
    char DecimalSeparator;
  };
  LimitsView(Parts parts, QObject* parent);

  // Settings > Limits...: the dialog, then the file's limits.
  void ChooseFile();
  // The limits of `path` from now on; a file that cannot be used is said in
  // a warning and changes nothing.
  void UseFile(const std::string& path);
  // Settings > No Limits.
  void DropLimits();
  bool HasLimits() const;
  // The limits in force, null for none.
  std::shared_ptr<const kestrovan::LimitSet> Limits() const;
  // How the shown document's frames stand against them, null for none.
  std::shared_ptr<const kestrovan::FrameLevels> Levels();
  // View > Next Limit Violation (F8), Previous (Shift+F8).
  void GoToNextViolation();
  void GoToPreviousViolation();

  // The window shows frame n (`inDocument`: one of the document's frames).
  void ShowFrame(int n, const kestrovan::FrameRecord& frame, bool inDocument);
  // The shown document holds other frames from the first, or its frames
  // moved: nothing of them is news.
  void DocumentReset();
  // Frames came after the last ones: those that turned a channel red are news.
  void FramesAppended();

 signals:
  // Other limits are in force, or none (the menu's entries follow).
  void LimitsChanged(bool any);

 private:
  void GoToViolation(bool next);
  void LimitsReplaced();
  QString NoteOf(int n, const kestrovan::FrameRecord& frame,
                 const kestrovan::FrameLevels& levels) const;

  Parts parts_;
  LimitsInForce* limits_;
  // The frames looked at for news: those up to here.
  int framesSeen_ = 0;
  // The frame the alarm is about, 0 for none.
  int alarmFrame_ = 0;
};

}  // namespace kestrovan::ui
