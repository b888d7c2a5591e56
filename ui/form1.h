#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>

#include "decoder/decoder.h"
#include "ui/program_state.h"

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
  // channels 0 and 1. Runs at start and on every Open command.
  void ResetWindow();

  // File > Open Text File: the dialog, the reset, then the decode run.
  void OpenTextFile();
  // The reset and decode run for a path chosen elsewhere (the command line).
  void OpenLog(const QString& path);

  // Fills the value boxes and header with frame n (1..999) of the store.
  void ShowFrame(int n);

  // An option button's click: highlight the channel's box and plot it.
  void SelectChannel(int index);
  // Channel k over all frames into the chart, and its name into Frame1.
  void PlotChannel(int k);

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

  void RunDecode();
  void FinishRun();
  void ShowWaitPointer(bool on);
  void ScrollChanged(int position);
  void ShowAbout();
  void ExitProgram();

  Platform& platform_;
  ProgramState state_;
  bool centred_ = false;
  bool waitPointerShown_ = false;

  std::array<QRadioButton*, kChannelCount> option1_{};
  std::array<QLabel*, kChannelCount> label1_{};
  std::array<QLineEdit*, kChannelCount> text1_{};
  std::array<QLabel*, kChannelCount> label2_{};
  QButtonGroup* options_ = nullptr;
  std::array<QLineEdit*, 2> text3_{};
  QLineEdit* text2_ = nullptr;
  QLineEdit* text4_ = nullptr;
  QScrollBar* hscroll1_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  ChannelChart* chart_ = nullptr;
  QAction* writeTlmFile_ = nullptr;
  QPointer<Form2> about_;
};

}  // namespace kestrovan::ui
