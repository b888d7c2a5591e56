#include "ui/window/form1.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "report/report_writer.h"
#include "ui/chart/channel_chart.h"
#include "ui/export/export_actions.h"
#include "ui/window/form2.h"
#include "ui/window/frame_notes.h"
#include "ui/window/window_texts.h"
#include "ui/window/go_to_frame.h"
#include "ui/document/log_watcher.h"
#include "ui/window/value_tooltip.h"
#include "ui/widgets/artwork.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/plain_group_frame.h"
#include "ui/widgets/platform.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/throttled_repaint.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/window_placement.h"
#include "ui/window/status_line.h"
#include "ui/window/window_input.h"

namespace kestrovan::ui {

namespace {

// Colours, as &H00BBGGRR.
constexpr std::uint32_t kFormGrey = 0x00E0E0E0;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kCaptionGrey = 0x00404040;
constexpr std::uint32_t kStatusGrey = 0x00808080;
constexpr std::uint32_t kBetaRed = 0x000000C0;
constexpr std::uint32_t kMenuText = 0x80000007;
constexpr std::uint32_t kTextBoxBackground = 0x80000005;
constexpr std::uint32_t kSelectedYellow = 0x00C0FFFF;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
// Values of channels the shown frame does not carry are drawn in grey, so the
// six measured rotating values stand out.
constexpr std::uint32_t kNotCarriedGrey = 0x00909090;

// The seven channel groups, in the order the rows below refer to them.
struct GroupSpec {
  const char* name;
  const char* caption;
  int x, y, width, height;
  bool unitsRightAligned;
};
constexpr GroupSpec kGroups[] = {
    {"Frame5", "Solar Current", 120, 600, 3015, 1575, false},
    {"Frame6", "Solar Temp", 3240, 600, 3015, 1575, false},
    {"Frame8", "Counters", 6360, 600, 6135, 1575, false},
    {"Frame2", "Health 0", 120, 2280, 3015, 1575, false},
    {"Frame3", "Health 1", 3240, 2280, 3015, 1575, false},
    {"Frame4", "Health 2", 6360, 2280, 3015, 1575, true},
    {"Frame7", "Health 4", 9480, 2280, 3015, 1575, false},
};
enum Group { kSolarCurrent, kSolarTemp, kCounters, kHealth0, kHealth1, kHealth2, kHealth4 };

// Left edges of the four controls of a channel row, within its group.
struct ColumnSpec {
  int option, name, value, unit;
};
constexpr ColumnSpec kColumns[] = {
    {120, 360, 1680, 2520},    // most groups
    {120, 360, 1800, 2520},    // "Health 2" and the left column of "Counters"
    {3240, 3480, 4800, 5520},  // the right column of "Counters"
};
enum Column { kStandard, kWideValue, kCountersRight };

// Rows start at these heights within a group.
constexpr int kRowY[] = {360, 600, 840, 1080};

// One channel row per channel index: its group, row, column and name width.
struct RowSpec {
  Group group;
  int row;
  Column column;
  int nameWidth;
};
constexpr RowSpec kRows[kChannelCount] = {
    {kSolarCurrent, 0, kStandard, 1215},  {kSolarCurrent, 1, kStandard, 1215},
    {kSolarCurrent, 2, kStandard, 1215},  {kSolarCurrent, 3, kStandard, 1215},
    {kSolarTemp, 0, kStandard, 1095},     {kSolarTemp, 1, kStandard, 1095},
    {kSolarTemp, 2, kStandard, 1095},     {kSolarTemp, 3, kStandard, 1095},
    {kHealth0, 0, kStandard, 1335},       {kHealth0, 1, kStandard, 1335},
    {kHealth0, 2, kStandard, 1335},       {kHealth0, 3, kStandard, 1335},
    {kHealth1, 0, kStandard, 1335},       {kHealth1, 1, kStandard, 1215},
    {kHealth1, 2, kStandard, 1335},       {kHealth1, 3, kStandard, 1335},
    {kHealth2, 0, kWideValue, 1335},      {kHealth2, 1, kWideValue, 1335},
    {kHealth2, 2, kWideValue, 1335},      {kHealth2, 3, kWideValue, 1335},
    {kHealth4, 0, kStandard, 1335},       {kHealth4, 1, kStandard, 1335},
    {kHealth4, 2, kStandard, 1335},       {kHealth4, 3, kStandard, 1335},
    {kCounters, 0, kWideValue, 1335},     {kCounters, 1, kWideValue, 1335},
    {kCounters, 3, kWideValue, 1335},     {kCounters, 0, kCountersRight, 1335},
    {kCounters, 1, kCountersRight, 1335}, {kCounters, 2, kCountersRight, 1335},
};

// Sizes shared by every channel row.
constexpr int kRowHeight = 255;
constexpr int kOptionWidth = 255;
constexpr int kValueWidth = 735;
constexpr int kValueHeight = 285;
constexpr int kUnitWidth = 375;

QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QLineEdit* MakeReadOnlyBox(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                           std::uint32_t textColour) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  box->setReadOnly(true);
  box->setFont(font);
  SetColours(box, kFormGrey, textColour);
  return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, QRect geometry, const QFont& font,
                  std::uint32_t textColour) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setFont(font);
  SetColours(label, kFormGrey, textColour);
  return label;
}

}  // namespace

// The window's side of a decode run. Each notification reaches the report
// writer first, so its status text is current when the window shows it.
// The event loop does not run during a decode, so the path and the growing
// count are painted as they change (now and then: see ThrottledRepaint).
class Form1::RunView final : public kestrovan::DecodeObserver {
 public:
  RunView(Form1& form, const kestrovan::ReportWriter& writer)
      : form_(form),
        writer_(writer),
        repaint_({form.statusLine_, form.frameTextBox_}),
        messageBefore_(form.status_->Message()) {}

  void Started(const kestrovan::BytePath& log) override {
    form_.ResetWindow();
    ShowText(form_.frameTextBox_, DisplayText(log.Bytes()));
    form_.ShowWaitPointer(true);
    // The notes of the last log's frame and report do not hold for this one.
    form_.status_->SetFrameNote(QString());
    form_.status_->SetProblem(QString());
    ShowReportStatus();
    // The whole window once, in case a dialog has just left it.
    form_.repaint();
    repaint_.Paint();
  }
  void FrameDecoded(std::uint64_t number, const kestrovan::FrameRecord&) override {
    // Beyond the frames the window holds, Progress tells how far the run is.
    if (number > static_cast<std::uint64_t>(kestrovan::kMaxFrames)) return;
    // Every frame's status reaches the line; how it is shown (its start in
    // view, a tooltip when it is too long) only matters when it is painted.
    if (!repaint_.Due()) {
      if (writer_.Status()) form_.status_->SetMessageQuietly(ReportStatus());
      return;
    }
    ShowReportStatus();
    repaint_.Paint();
  }
  void Progress(const kestrovan::LogCounts& counts) override {
    form_.status_->ShowMessage(RunningStatus(ReportStatus(), counts.FrameLines));
    repaint_.Paint();
  }
  void Finished() override {
    // With the report flag off the status line shows the count only while
    // the run lasts, and keeps its text.
    if (!ShowReportStatus()) form_.status_->ShowMessage(messageBefore_);
    form_.FinishRun();
  }

 private:
  QString ReportStatus() const {
    const auto& status = writer_.Status();
    return status ? DisplayText(*status) : QString();
  }
  bool ShowReportStatus() {
    if (!writer_.Status()) return false;
    form_.status_->ShowMessage(ReportStatus());
    return true;
  }

  Form1& form_;
  const kestrovan::ReportWriter& writer_;
  ThrottledRepaint repaint_;
  QString messageBefore_;
};

Form1::Form1(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Kestrovan-1 Telemetry Decoder"));
  setWindowIcon(ProgramIcon());
  // Fixed border with a minimise box and no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(UiFont());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(Px(12570), Px(8565));
  SetColours(client, kFormGrey, kBlack);
  setCentralWidget(client);

  BuildHeader(client);
  BuildChannelGroups(client);
  BuildBottomRow(client);
  BuildMenus();
  BuildWindowInput();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  logWatcher_ = new LogWatcher(this);
  connect(logWatcher_, &LogWatcher::LookAgain, this, &Form1::LookAtFollowedLog);

  ResetWindow();
}

Form1::~Form1() {
  delete about_;
}

void Form1::BuildHeader(QWidget* client) {
  frameTextBox_ = MakeReadOnlyBox(client, Indexed("Text3", 1), TwipsRect(120, 120, 8055, 285),
                                  UiFont(kDefaultPointSize, true), kBlue);
  SetCaption(
      MakeLabel(client, QStringLiteral("Label3"), TwipsRect(8280, 120, 735, 255), UiFont(), kBlack),
      QStringLiteral("BusTime:"));
  busTimeBox_ = MakeReadOnlyBox(client, Indexed("Text3", 0), TwipsRect(9120, 120, 3375, 285),
                                UiFont(kDefaultPointSize, true), kBlack);
  for (const auto& [name, y] : {std::pair{"Line1", 0}, std::pair{"Line2", 480}}) {
    auto* rule = new QFrame(client);
    rule->setObjectName(QLatin1String(name));
    rule->setGeometry(Px(0), Px(y), Px(12720), 1);
    SetColours(rule, kStatusGrey, kStatusGrey);
  }
}

void Form1::BuildChannelGroups(QWidget* client) {
  groupStyle_ = new PlainGroupFrameStyle(this);
  std::array<QGroupBox*, std::size(kGroups)> groups{};
  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    const GroupSpec& spec = kGroups[g];
    auto* group = new QGroupBox(QLatin1String(spec.caption), client);
    group->setObjectName(QLatin1String(spec.name));
    group->setGeometry(TwipsRect(spec.x, spec.y, spec.width, spec.height));
    group->setFont(UiFont(kDefaultPointSize, true));
    group->setStyle(groupStyle_);
    SetColours(group, kFormGrey, kCaptionGrey);
    groups[g] = group;
  }

  // The buttons sit in different groups but act as one set: one channel at a
  // time is plotted.
  plotButtonGroup_ = new QButtonGroup(this);
  plotButtonGroup_->setExclusive(true);
  for (int i = 0; i < kChannelCount; ++i) {
    const RowSpec& row = kRows[i];
    const ColumnSpec& col = kColumns[row.column];
    QGroupBox* group = groups[static_cast<std::size_t>(row.group)];
    const int y = kRowY[row.row];

    auto* option = new QRadioButton(group);
    option->setObjectName(Indexed("Option1", i));
    option->setGeometry(TwipsRect(col.option, y, kOptionWidth, kRowHeight));
    option->setAccessibleName(QStringLiteral("Plot channel %1").arg(i));
    SetColours(option, kFormGrey, kBlack);
    plotButtonGroup_->addButton(option, i);
    plotButtons_[static_cast<std::size_t>(i)] = option;

    nameLabels_[static_cast<std::size_t>(i)] =
        MakeLabel(group, Indexed("Label1", i), TwipsRect(col.name, y, row.nameWidth, kRowHeight),
                  UiFont(), kBlack);

    // Value boxes keep a text box's own background until a channel is selected.
    QLineEdit* value =
        MakeReadOnlyBox(group, Indexed("Text1", i),
                        TwipsRect(col.value, y, kValueWidth, kValueHeight), UiFont(), kBlack);
    SetBackground(value, VbColor(kTextBoxBackground));
    UseWholeWidth(value);
    valueBoxes_[static_cast<std::size_t>(i)] = value;

    QLabel* unit = MakeLabel(group, Indexed("Label2", i),
                             TwipsRect(col.unit, y, kUnitWidth, kRowHeight), UiFont(), kBlack);
    if (kGroups[row.group].unitsRightAligned) unit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unitLabels_[static_cast<std::size_t>(i)] = unit;
  }
  connect(plotButtonGroup_, &QButtonGroup::idClicked, this, &Form1::SelectChannel);
  // A value box is higher than the rows are apart: the next row's box hides
  // its lower edge.
  for (QLineEdit* value : valueBoxes_) CentreTextInVisiblePart(value);
}

void Form1::BuildBottomRow(QWidget* client) {
  chartGroup_ = new QGroupBox(client);
  chartGroup_->setObjectName(QStringLiteral("Frame1"));
  chartGroup_->setGeometry(TwipsRect(120, 3960, 12375, 4095));
  chartGroup_->setFont(UiFont(kDefaultPointSize, true));
  chartGroup_->setStyle(groupStyle_);
  SetColours(chartGroup_, kFormGrey, kBlack);

  chart_ = new ChannelChart(chartGroup_);
  chart_->SetDecimalSeparator(state_.DecimalSeparator);
  chart_->setObjectName(QStringLiteral("MSChart1"));
  chart_->setGeometry(TwipsRect(120, 240, 12135, 3735));
  chart_->setToolTip(QStringLiteral("graphical value"));
  chart_->setFont(UiFont());
  chart_->setAcceptDrops(false);
  chart_->viewport()->setAcceptDrops(false);

  statusLine_ = MakeReadOnlyBox(client, QStringLiteral("Text4"), TwipsRect(120, 8160, 9495, 285),
                                UiFont(), kStatusGrey);
  statusLine_->setFrame(false);
  status_ = new StatusLine(statusLine_, this);

  SetCaption(MakeLabel(client, QStringLiteral("Label4"), TwipsRect(9720, 8280, 615, 255),
                       UiFont(9.75), kBetaRed),
             QStringLiteral("BETA"));

  frameCounter_ = MakeReadOnlyBox(client, QStringLiteral("Text2"), TwipsRect(10560, 8280, 735, 285),
                                  UiFont(), kMenuText);
  frameCounter_->setFrame(false);
  frameCounter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  UseWholeWidth(frameCounter_);

  frameScrollBar_ = new QScrollBar(Qt::Horizontal, client);
  frameScrollBar_->setObjectName(QStringLiteral("HScroll1"));
  frameScrollBar_->setGeometry(TwipsRect(11400, 8160, 1095, 375));
  // Until the first log sets its range, the bar has the full 16-bit range.
  frameScrollBar_->setRange(0, 32767);
  frameScrollBar_->setValue(0);
  frameScrollBar_->setSingleStep(1);
  frameScrollBar_->setPageStep(1);
  connect(frameScrollBar_, &QScrollBar::valueChanged, this, &Form1::ScrollChanged);
}

void Form1::BuildMenus() {
  // Top-level menus get mnemonics (Alt+F ...); their entries keep their
  // captions and show their shortcuts.
  QMenuBar* bar = menuBar();
  auto* exports =
      new ExportActions(this, platform_, state_, *chart_, [this] { return chartChannels_; });
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  QAction* open = file->addAction(QStringLiteral("Open Text File"));
  open->setObjectName(QStringLiteral("MenuTextFileOpen"));
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, this, &Form1::OpenTextFile);
  QAction* reload = file->addAction(QStringLiteral("Reload"));
  reload->setObjectName(QStringLiteral("MenuReload"));
  reload->setShortcut(QKeySequence(Qt::Key_F5));
  connect(reload, &QAction::triggered, this, &Form1::Reload);
  file->addAction(exports->ExportFrames());
  file->addAction(exports->ExportChart());
  QAction* exit = file->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("MenuFileExit"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exit, &QAction::triggered, this, &Form1::ExitProgram);

  QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
  settings->setObjectName(QStringLiteral("MnuSettings"));
  writeReportAction_ = settings->addAction(QStringLiteral("Write TLM File"));
  writeReportAction_->setObjectName(QStringLiteral("WriteTLMFile"));
  writeReportAction_->setCheckable(true);
  writeReportAction_->setChecked(state_.Report.Enabled());
  connect(writeReportAction_, &QAction::toggled, this, &Form1::SetReportFlag);
  // On at every start, like the report flag; nothing is stored.
  followLogAction_ = settings->addAction(QStringLiteral("Follow Log"));
  followLogAction_->setObjectName(QStringLiteral("FollowLog"));
  followLogAction_->setCheckable(true);
  followLogAction_->setChecked(true);
  connect(followLogAction_, &QAction::toggled, this, &Form1::SetFollowing);

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("MnuView"));
  QAction* goTo = view->addAction(QStringLiteral("Go to Frame..."));
  goTo->setObjectName(QStringLiteral("MenuGoToFrame"));
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(goTo, &QAction::triggered, this, &Form1::GoToFrame);
  view->addSeparator();
  view->addAction(chart_->TimeToScaleAction());
  view->addAction(chart_->ShowWholeLogAction());

  // The chart's context menu: what it saves, then how it shows the log.
  auto* chartMenu = new QMenu(chart_);
  chartMenu->setObjectName(QStringLiteral("ChartMenu"));
  chartMenu->addActions(exports->ChartMenuEntries());
  chartMenu->addSeparator();
  chartMenu->addActions({chart_->TimeToScaleAction(), chart_->ShowWholeLogAction()});
  chart_->SetContextMenu(chartMenu);

  QAction* info = bar->addAction(QStringLiteral("Info"));
  info->setObjectName(QStringLiteral("MnuInfo"));
  info->setShortcut(QKeySequence(Qt::Key_F1));
  connect(info, &QAction::triggered, this, &Form1::ShowAbout);
}

void Form1::BuildWindowInput() {
  new FrameStepKeys(
      this, frameScrollBar_, [this] { return state_.Telemetry.FrameCount > 0; },
      [this] { chart_->ResetView(); });
  auto* clicks = new ChannelRowClicks(
      this, [this](int k) { plotButtons_[static_cast<std::size_t>(k)]->click(); },
      [this](int k) { ToggleChartChannel(k); });
  for (int i = 0; i < kChannelCount; ++i) {
    clicks->Watch(plotButtons_[static_cast<std::size_t>(i)], i, false);
    clicks->Watch(nameLabels_[static_cast<std::size_t>(i)], i, true);
  }
  new LogDrop(this,
              [this](const QString& path) { OpenLog(QFile::encodeName(path).toStdString()); });

  // A click on a point shows its frame, through the scroll bar like a step.
  connect(chart_, &ChannelChart::FrameChosen, frameScrollBar_, &QScrollBar::setValue);
}

void Form1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

void Form1::ResetWindow() {
  for (int i = 0; i < kChannelCount; ++i) {
    const kestrovan::ChannelInfo& channel =
        kestrovan::DefaultChannels()[static_cast<std::size_t>(i)];
    SetCaption(nameLabels_[static_cast<std::size_t>(i)], QString::fromLatin1(channel.Name));
    SetCaption(unitLabels_[static_cast<std::size_t>(i)], QString::fromLatin1(channel.Unit));
  }
  valueBoxes_[0]->clear();
  valueBoxes_[1]->clear();
}

void Form1::OpenTextFile() {
  const QString currentLog = DisplayText(state_.SelectedFile.Bytes());
  OpenLog(QFile::encodeName(platform_.ChooseLogFile(this, currentLog)).toStdString());
}

void Form1::OpenLog(const std::string& path) {
  // A cancelled dialog changes nothing, and a log that cannot be opened
  // leaves the window with the log it had, still followed: the reset runs
  // as a run starts (RunView::Started).
  if (path.empty()) return;
  kestrovan::BytePath previous = std::exchange(state_.SelectedFile, kestrovan::BytePath(path));
  if (!RunDecode()) state_.SelectedFile = std::move(previous);
}

bool Form1::RunDecode() {
  kestrovan::ReportWriter& writer = state_.Report;
  RunView view(*this, writer);
  // The file as it is when the run starts: one put in its place later is a new log.
  const std::optional<kestrovan::FileIdentity> identity =
      kestrovan::IdentityOf(state_.SelectedFile);
  const kestrovan::DecodeResult result =
      kestrovan::DecodeTextFile(state_.SelectedFile, state_.Telemetry, {&writer, &view});
  // The normal pointer comes back however the run ended.
  ShowWaitPointer(false);

  if (!result.Opened) {
    platform_.Warn(this, QStringLiteral("Open Text File"),
                   QStringLiteral("The log could not be opened.\n\n%1")
                       .arg(DisplayText(result.Error->Text())));
  } else if (!result.Ok()) {
    platform_.Warn(this, QStringLiteral("Open Text File"),
                   QStringLiteral("The log could not be read to its end; the window shows the "
                                  "frames read before the error.\n\n%1")
                       .arg(DisplayText(result.Error->Text())));
  }
  if (!result.Opened) return false;
  ShowRunNotes(result.Counts, writer.Status());
  follower_.reset();
  logWatcher_->Stop();
  if (identity) StartFollowing(*identity, result);
  return true;
}

void Form1::ShowRunNotes(const kestrovan::LogCounts& counts,
                         const std::optional<std::string>& reportStatus) {
  // What the window could not keep, or did not find, goes to the status
  // line beside the report's status.
  QStringList notes;
  if (counts.FrameLines == 0) {
    notes << DisplayText(kestrovan::NoFrameLinesText(state_.SelectedFile));
    if (reportStatus) notes << DisplayText(*reportStatus);
  }
  if (counts.FramesLeftOut > 0) {
    // The report holds every frame when it is written; the window the first 999.
    notes << QStringLiteral("%1 frame lines left out: the window holds %2 frames; %3")
                 .arg(counts.FramesLeftOut)
                 .arg(kestrovan::kMaxFrames)
                 .arg(reportStatus && !state_.Report.Failed()
                          ? QStringLiteral("the report holds them all")
                          : QStringLiteral("kestrovan-decode decodes the whole log"));
  }
  if (counts.TruncatedLines > 0) {
    notes << QStringLiteral("%1 frame lines cut at %2 characters")
                 .arg(counts.TruncatedLines)
                 .arg(kestrovan::kMaxFrameTextLength);
  }
  if (!notes.isEmpty()) {
    if (counts.FrameLines > 0 && reportStatus) notes.prepend(DisplayText(*reportStatus));
    status_->ShowMessage(notes.join(QStringLiteral(". ")));
  }
  ShowReportProblem();
}

void Form1::ShowReportProblem() {
  const auto& status = state_.Report.Status();
  status_->SetProblem(state_.Report.Failed() && status ? DisplayText(*status) : QString());
}

void Form1::FinishRun() {
  const int count = state_.Telemetry.FrameCount;
  {
    // The new range must not show a frame of its own accord: frame 1 is
    // shown below, once.
    const QSignalBlocker block(frameScrollBar_);
    if (count > 0) {
      frameScrollBar_->setRange(1, count);
      frameScrollBar_->setValue(1);
      frameScrollBar_->setEnabled(true);
    } else {
      frameScrollBar_->setRange(0, 0);
      frameScrollBar_->setEnabled(false);
    }
  }
  ShowFittedText(frameCounter_, CounterText(frameScrollBar_->value(), count));
  ShowFrame(1);
  PlotChannel(0);
  ShowWaitPointer(false);
}

void Form1::ShowWaitPointer(bool on) {
  if (on == waitPointerShown_) return;
  waitPointerShown_ = on;
  platform_.SetWaitPointer(on);
}

void Form1::ScrollChanged(int position) {
  // Before the first log the bar reaches 32767, but the store holds 999 frames.
  if (position <= 0 || position > kestrovan::kMaxFrames) return;
  ShowFittedText(frameCounter_, CounterText(position, state_.Telemetry.FrameCount));
  ShowFrame(position);
}

void Form1::ShowFrame(int n) {
  if (n < 1 || n > kestrovan::kMaxFrames) return;
  const kestrovan::FrameRecord& frame = state_.Telemetry.Frames[static_cast<std::size_t>(n)];
  const char separator = state_.DecimalSeparator;
  for (int i = 0; i < kChannelCount; ++i) {
    QLineEdit* box = valueBoxes_[static_cast<std::size_t>(i)];
    ShowFittedText(box, DisplayValue(i, frame.Values[static_cast<std::size_t>(i)], separator));
    ShowValueToolTip(box, n <= state_.Telemetry.FrameCount ? &frame : nullptr, i, separator);
    SetTextColour(box, VbColor(frame.Carries(i) ? kBlack : kNotCarriedGrey));
  }
  ShowText(busTimeBox_, BusTimeText(frame));
  ShowText(frameTextBox_, QString::fromLatin1(frame.FrameText));
  chart_->SetMarkedFrame(n);
  ShowFrameNote(n);
}

void Form1::ShowFrameNote(int n) {
  const kestrovan::FrameRecord& frame = state_.Telemetry.Frames[static_cast<std::size_t>(n)];
  status_->SetFrameNote(n <= state_.Telemetry.FrameCount ? FrameIntegrityNote(n, frame.FrameText)
                                                         : QString());
}

void Form1::SelectChannel(int index) {
  if (index < 0 || index >= kChannelCount) return;
  for (int i = 0; i < kChannelCount; ++i) {
    SetBackground(valueBoxes_[static_cast<std::size_t>(i)], VbColor(kWhite));
    if (i != index) plotButtons_[static_cast<std::size_t>(i)]->setChecked(false);
  }
  plotButtons_[static_cast<std::size_t>(index)]->setChecked(true);
  SetBackground(valueBoxes_[static_cast<std::size_t>(index)], VbColor(kSelectedYellow));
  PlotChannel(index);
}

void Form1::PlotChannel(int k) {
  if (k < 0 || k >= kChannelCount) return;
  chartChannels_ = {k};
  PlotChartChannels();
}

void Form1::ToggleChartChannel(int k) {
  if (k < 0 || k >= kChannelCount) return;
  const auto found = std::find(chartChannels_.begin(), chartChannels_.end(), k);
  if (found != chartChannels_.end()) {
    if (chartChannels_.size() == 1) return;
    chartChannels_.erase(found);
  } else if (chartChannels_.size() >= static_cast<std::size_t>(ChannelChart::kMaxChannels)) {
    status_->ShowTransient(
        QStringLiteral("The chart shows at most %1 channels; Ctrl+click a plotted one to "
                       "take it away")
            .arg(ChannelChart::kMaxChannels));
    return;
  } else {
    chartChannels_.push_back(k);
  }
  PlotChartChannels();
}

void Form1::PlotChartChannels() {
  const kestrovan::ChannelInfo& first =
      kestrovan::DefaultChannels()[static_cast<std::size_t>(chartChannels_.front())];
  // The name keeps its padding blanks: "Solar Panel 1    [mA]".
  chartGroup_->setTitle(
      ChartTitle(QString::fromLatin1(first.Name), QString::fromLatin1(first.Unit)));
  std::vector<ChartChannel> channels;
  for (int k : chartChannels_) {
    const kestrovan::ChannelInfo& info = kestrovan::DefaultChannels()[static_cast<std::size_t>(k)];
    ChartChannel channel;
    channel.Channel = k;
    channel.Name = QString::fromLatin1(kestrovan::TrimmedName(info));
    channel.Unit = QString::fromLatin1(info.Unit);
    channel.Rows = ChartRowsFor(state_.Telemetry, k, state_.DecimalSeparator);
    channels.push_back(std::move(channel));
  }
  chart_->PlotChannels(std::move(channels));
}

void Form1::GoToFrame() {
  // One at a time: a second Ctrl+G brings the open one forward.
  if (auto* open = findChild<GoToFrameDialog*>(); open != nullptr && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* dialog =
      new GoToFrameDialog(this, state_.Telemetry, [this](int n) { frameScrollBar_->setValue(n); });
  dialog->show();
}

Form2* Form1::AboutWindow() const {
  return about_.data();
}

void Form1::ShowAbout() {
  // One about window at most; it is not modal.
  if (about_ == nullptr) about_ = new Form2(platform_);
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void Form1::ExitProgram() {
  if (about_ != nullptr) about_->close();
  close();
  platform_.EndProgram();
}

}  // namespace kestrovan::ui
