#pragma once

#include <QMainWindow>
#include <QPointer>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "ui/document/log_document.h"
#include "ui/document/pass_of_frame.h"
#include "ui/document/shown_document.h"
#include "ui/window/chart_choice.h"
#include "ui/window/go_to_frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace kestrovan::ui {

class ChannelChart;
class ChartView;
class DocumentOpener;
class ExportActions;
class ChannelRows;
class Form2;
class PassesWindow;
class StationsWindow;
class FrameNavigator;
class LimitsView;
class LogDocument;
class Platform;
class PlainGroupFrameStyle;
class RunView;
class StatusLine;
class ToolWindows;
class WindowActions;

// The main window: the 30 channels of the shown frame in seven groups, the
// frame's text and BusTime, the chart of the chosen channels over all
// frames, the status line, the frame counter and scroll bar, and the menus.
//
// The window builds its parts and connects them. It shows one document at a
// time (ShownDocument: a log or a mission archive, opened by
// DocumentOpener), and shows what the document says has changed; it never
// asks which kind of document it shows.
class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit Form1(Platform& platform, QWidget* parent = nullptr);
  ~Form1() override;

  // The log document, shown or not: its frames, report and path.
  const LogDocument& Log() const;

  // Channel names and units back into the labels; empties the value boxes of
  // channels 0 and 1. Runs at start and as every decode run starts.
  void ResetWindow();

  // File > Open Text File: the dialog (in the current log's folder), then
  // the decode run.
  void OpenTextFile();
  // The decode run of a log's path as the operating system's bytes (from the
  // command line, a drop, or the dialog's choice encoded): a file name that
  // is not UTF-8 is opened as it is and shown as well as it can be. A log
  // that cannot be opened is said in a warning and changes nothing.
  void OpenLog(const std::string& path);
  // File > Open Archive: the dialog, then the archive. A log's path that
  // holds an archive (by its content, whatever its name) opens as one too.
  void OpenArchive();
  // File > Reload: the current log again, from the start (or the archive).
  void Reload();
  // One look at the followed log (the document's watcher calls it too).
  void LookAtFollowedLog();

  // An option button's click: channel `index` chosen, highlighted and plotted alone.
  void SelectChannel(int index);
  // Ctrl+click on a channel row: adds channel k to the chart as a further
  // series, or takes it away when it is there (the chart keeps one at least).
  void ToggleChartChannel(int k);
  // The channels in the chart, the first one named in Frame1.
  const std::vector<int>& ChartChannels() const { return chartChoice_.Channels(); }

  // The values judged by the limits of `path` (the command line's
  // --limits, or the user's own limits file); a file that cannot be used is
  // said in a warning.
  void UseLimitsFile(const std::string& path);

  // View > Go to Frame: the small window that asks for a frame or BusTime.
  void GoToFrame();
  // View > Passes: the Passes window beside this one, its table read afresh.
  void ShowPasses();
  // The Passes window once it was opened, else null.
  PassesWindow* Passes() const;

  // View > Stations: the Stations window beside this one, read afresh.
  void ShowStations();
  // The Stations window once it was opened, else null.
  StationsWindow* Stations() const;

  // The about window while it is open, else null.
  Form2* AboutWindow() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildHeader(QWidget* client);
  void BuildBottomRow(QWidget* client);
  void BuildMenus();
  void BuildWindowInput();
  void BuildLimits();
  void ConnectDocument();

  ShownDocument& Shown() const;
  // What the document says has changed.
  void ShowNewDocument();
  void ShowChangedDocument();
  // The counter as wide as the shown document's frame numbers need.
  void ShowCounterWidth();
  void ShowReorderedDocument();
  void ShowReplacedLog(const QString& why);
  void ShowOpenOutcome(const QString& warningTitle, const QString& warning, const QString& notes);

  void ShowFrame(int n);
  // The pass of frame n, for the status line after Go to Frame ("" when in
  // none).
  QString PassNote(int n);
  // When and by whom the frame shown was received, in the status line.
  void ShowReceptionNote(const QString& reception);
  // A pass chosen in the Passes window: its first frame, the chart on it.
  void ShowPass(int first, int low, int high);
  // The stations whose frames are shown, in the title.
  void ShowStationChoice();
  void ShowChartChoice();
  // The chosen channels over the shown frames, as the shown document gives
  // them (the chart tells how they stand to those before).
  void PlotChartChannels();
  void ShowWaitPointer(bool on);
  void ShowAbout();
  void ExitProgram();

  Platform& platform_;
  // The user's decimal separator, for the report, the value boxes and the chart.
  const char decimalSeparator_;
  DocumentOpener* documents_ = nullptr;
  ChartChoice chartChoice_;
  bool centred_ = false;
  bool waitPointerShown_ = false;
  int shownFrame_ = 0;  // the frame the value boxes show
  PassOfFrame passOfFrame_;
  // Beyond this many frames the status line names no pass.
  static constexpr int kMostFramesForPassNote = 250000;

  // Widgets keep their form names as objectName (Option1(i), Text1(i),
  // Text3(1), Text2, Text4, HScroll1, Frame1, MSChart1, WriteTLMFile, ...),
  // by which the tests find them; here they are named by their role.
  ChannelRows* rows_ = nullptr;
  QLineEdit* frameTextBox_ = nullptr;    // Text3(1): the frame text, the log's path during a run
  QLineEdit* busTimeBox_ = nullptr;      // Text3(0)
  QLineEdit* statusBox_ = nullptr;       // Text4
  StatusLine* status_ = nullptr;         // writes Text4
  FrameNavigator* navigator_ = nullptr;  // Text2 and HScroll1
  QLabel* betaLabel_ = nullptr;          // Label4
  QGroupBox* chartGroup_ = nullptr;      // Frame1
  ChannelChart* chart_ = nullptr;        // MSChart1, over a log or an archive
  QMenu* logChartMenu_ = nullptr;        // the chart's context menu over a log
  QMenu* archiveChartMenu_ = nullptr;    // and over an archive
  WindowActions* actions_ = nullptr;
  ExportActions* exports_ = nullptr;
  LimitsView* limits_ = nullptr;
  PlainGroupFrameStyle* groupStyle_ = nullptr;  // the groups' frames, owned by the window
  QPointer<Form2> about_;
  ToolWindows* tools_ = nullptr;
};

}  // namespace kestrovan::ui
