#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "ui/document/program_state.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace kestrovan::ui {

class ChannelChart;
class Form2;
class Platform;
class PlainGroupFrameStyle;
class StatusLine;
class LogWatcher;

// The main window: the 30 channels of the shown frame in seven groups, the
// frame's text and BusTime, the chart of one channel over all frames, the
// status line, the frame counter and scroll bar, and the menus.
//
// The window owns the program's data (ProgramState). Opening a log runs the
// decoder with the report writer and this window listening, then shows
// frame 1 and plots channel 0.
class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit Form1(Platform& platform, QWidget* parent = nullptr);
  ~Form1() override;

  ProgramState& State() { return state_; }
  const ProgramState& State() const { return state_; }

  // Channel names and units back into the labels; empties the value boxes of
  // channels 0 and 1. Runs at start and as every decode run starts.
  void ResetWindow();

  // File > Open Text File: the dialog (in the current log's folder), the
  // reset, then the decode run.
  void OpenTextFile();
  // The reset and decode run for a log's path as the operating system's
  // bytes (from the command line, or the dialog's choice encoded): a file
  // name that is not UTF-8 is opened as it is and shown as well as it can be.
  void OpenLog(const std::string& path);

  // Fills the value boxes and header with frame n (1..999) of the store.
  void ShowFrame(int n);

  // An option button's click: highlight the channel's box and plot it.
  void SelectChannel(int index);
  // Channel k over all frames into the chart, and its name into Frame1.
  void PlotChannel(int k);
  // Ctrl+click on a channel row: adds channel k to the chart as a further
  // series, or takes it away when it is there (the chart keeps one at least).
  void ToggleChartChannel(int k);
  // The channels in the chart, the first one named in Frame1.
  const std::vector<int>& ChartChannels() const { return chartChannels_; }

  // View > Go to Frame: the small window that asks for a frame or BusTime.
  void GoToFrame();

  // File > Reload: the current log again, from the start.
  void Reload();
  // Settings > Follow Log: keep up with the log of the last run as it grows.
  void SetFollowing(bool on);
  // One look at the followed log (the watcher's timer and notices call it).
  void LookAtFollowedLog();
  // Settings > Write TLM File: turned on while a log is followed, the report
  // is written whole, so that it holds every frame of the log.
  void SetReportFlag(bool on);

  // The about window while it is open, else null.
  Form2* AboutWindow() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class RunView;

  void BuildHeader(QWidget* client);
  void BuildChannelGroups(QWidget* client);
  void BuildBottomRow(QWidget* client);
  void BuildMenus();

  // The decode run of SelectedFile; false when the log could not be opened
  // (said in a warning; nothing else changed).
  bool RunDecode();
  void ShowRunNotes(const kestrovan::LogCounts& counts,
                    const std::optional<std::string>& reportStatus);
  void FinishRun();
  void ShowWaitPointer(bool on);
  void ScrollChanged(int position);
  void ShowAbout();
  void ExitProgram();
  void BuildWindowInput();
  void StartFollowing(const kestrovan::FileIdentity& identity, const kestrovan::DecodeResult& run);
  void ShowFollowedFrames();
  void ShowFollowStatus();
  void ShowFollowText(const QString& text);
  // The report of the followed log written whole again when it misses
  // frames (it could not be written, or the flag was off for a while).
  void CatchUpReport();
  // A report that is not being written, as the status line's problem
  // until it is written again.
  void ShowReportProblem();
  void PlotChartChannels();
  void ShowFrameNote(int n);

  Platform& platform_;
  ProgramState state_;
  bool centred_ = false;
  bool waitPointerShown_ = false;

  // Widgets keep their form names as objectName (Option1(i), Text1(i),
  // Text3(1), Text2, Text4, HScroll1, Frame1, MSChart1, WriteTLMFile, ...),
  // by which the tests find them; here they are named by their role.
  std::array<QRadioButton*, kChannelCount> plotButtons_{};  // Option1(i)
  std::array<QLabel*, kChannelCount> nameLabels_{};         // Label1(i)
  std::array<QLineEdit*, kChannelCount> valueBoxes_{};      // Text1(i)
  std::array<QLabel*, kChannelCount> unitLabels_{};         // Label2(i)
  QButtonGroup* plotButtonGroup_ = nullptr;
  QLineEdit* frameTextBox_ = nullptr;     // Text3(1): the frame text, the log's path during a run
  QLineEdit* busTimeBox_ = nullptr;       // Text3(0)
  QLineEdit* frameCounter_ = nullptr;     // Text2
  QLineEdit* statusLine_ = nullptr;       // Text4
  StatusLine* status_ = nullptr;          // writes Text4
  QScrollBar* frameScrollBar_ = nullptr;  // HScroll1
  QGroupBox* chartGroup_ = nullptr;       // Frame1
  ChannelChart* chart_ = nullptr;         // MSChart1
  QAction* writeReportAction_ = nullptr;  // WriteTLMFile
  QAction* followLogAction_ = nullptr;    // Settings > Follow Log
  LogWatcher* logWatcher_ = nullptr;
  std::optional<kestrovan::LogFollower> follower_;
  // What the status line says of the followed log after the last new frames.
  QString followStatus_;
  PlainGroupFrameStyle* groupStyle_ = nullptr;  // the groups' frames, owned by the window
  QPointer<Form2> about_;

  std::vector<int> chartChannels_{0};
};

}  // namespace kestrovan::ui
