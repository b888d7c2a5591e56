#include "ui/window/form1.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>

#include "location/archive_location.h"
#include "report/number_format.h"
#include "report/report_writer.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_data.h"
#include "ui/chart/chart_view.h"
#include "ui/document/document_opener.h"
#include "ui/document/log_document.h"
#include "ui/export/export_actions.h"
#include "ui/texts/window_texts.h"
#include "ui/widgets/artwork.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/form_controls.h"
#include "ui/widgets/house_style.h"
#include "ui/widgets/plain_group_frame.h"
#include "ui/widgets/platform.h"
#include "ui/widgets/text_fitting.h"
#include "ui/widgets/twips.h"
#include "ui/widgets/window_placement.h"
#include "ui/window/channel_rows.h"
#include "ui/window/form2.h"
#include "ui/window/frame_navigator.h"
#include "ui/window/frame_notes.h"
#include "ui/window/go_to_frame.h"
#include "ui/window/limits_view.h"
#include "ui/window/run_view.h"
#include "ui/window/status_line.h"
#include "ui/window/tool_windows.h"
#include "ui/window/window_actions.h"
#include "ui/window/window_input.h"
#include "ui/window/window_layout.h"

namespace kestrovan::ui {

namespace {

QRect Twips(const layout::Box& box) {
  return TwipsRect(box.x, box.y, box.width, box.height);
}

// The folder a file dialog starts in for a file: "" (the working folder)
// before any file is shown.
QString FolderOf(const kestrovan::BytePath& path) {
  const QString file = DisplayText(path.Bytes());
  return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

// Where the Open Archive dialog starts: the folder of the file shown, or the
// URL of the server archive shown (or refused), for its Server... button;
// never with a password.
QString ArchiveDialogStart(const kestrovan::BytePath& path) {
  const kestrovan::ArchiveLocation location = kestrovan::Locate(path);
  if (location.OnServer()) return QString::fromStdString(location.Shown);
  return FolderOf(path);
}

}  // namespace

Form1::Form1(Platform& platform, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      decimalSeparator_(kestrovan::UserDecimalSeparator()),
      chartChoice_(ChannelChart::kMaxChannels) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(MainWindowTitle(QString()));
  setWindowIcon(ProgramIcon());
  // Fixed border with a minimise box and no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(UiFont());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(Px(layout::kClient.width), Px(layout::kClient.height));
  SetColours(client, layout::kFormGrey, layout::kBlack);
  setCentralWidget(client);

  documents_ = new DocumentOpener(decimalSeparator_, this);
  groupStyle_ = new PlainGroupFrameStyle(this);
  BuildHeader(client);
  rows_ = new ChannelRows(client, groupStyle_, this);
  BuildBottomRow(client);
  BuildMenus();
  BuildWindowInput();
  BuildLimits();
  tools_ = new ToolWindows(
      this, platform_, [this]() -> ShownDocument& { return Shown(); }, limits_,
      [this] { return chartChoice_.Channels(); });
  connect(tools_, &ToolWindows::PassChosen, this, &Form1::ShowPass);
  ConnectDocument();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  ResetWindow();
}

Form1::~Form1() {
  delete about_;
}

const LogDocument& Form1::Log() const {
  return documents_->Log();
}

ShownDocument& Form1::Shown() const {
  return documents_->Shown();
}

void Form1::BuildHeader(QWidget* client) {
  using namespace layout;
  frameTextBox_ = MakeReadOnlyBox(client, QStringLiteral("Text3(1)"), Twips(kFrameText),
                                  UiFont(kDefaultPointSize, true), kFormGrey, kBlue);
  SetCaption(MakeLabel(client, QStringLiteral("Label3"), Twips(kBusTimeCaption), UiFont(),
                       kFormGrey, kBlack),
             QStringLiteral("BusTime:"));
  busTimeBox_ = MakeReadOnlyBox(client, QStringLiteral("Text3(0)"), Twips(kBusTime),
                                UiFont(kDefaultPointSize, true), kFormGrey, kBlack);
  int ruleNumber = 1;
  for (const int y : kRuleY) {
    auto* rule = new QFrame(client);
    rule->setObjectName(QStringLiteral("Line%1").arg(ruleNumber++));
    rule->setGeometry(Px(0), Px(y), Px(kRuleWidth), 1);
    SetColours(rule, kStatusGrey, kStatusGrey);
  }
}

void Form1::BuildBottomRow(QWidget* client) {
  using namespace layout;
  chartGroup_ = new QGroupBox(client);
  chartGroup_->setObjectName(QStringLiteral("Frame1"));
  chartGroup_->setGeometry(Twips(kChartGroup));
  chartGroup_->setFont(UiFont(kDefaultPointSize, true));
  chartGroup_->setStyle(groupStyle_);
  SetColours(chartGroup_, kFormGrey, kBlack);

  chart_ = new ChannelChart(chartGroup_);
  chart_->SetDecimalSeparator(decimalSeparator_);
  chart_->setObjectName(QStringLiteral("MSChart1"));
  chart_->setGeometry(Twips(kChart));
  chart_->setToolTip(QStringLiteral("graphical value"));
  chart_->setFont(UiFont());
  chart_->setAcceptDrops(false);
  chart_->viewport()->setAcceptDrops(false);

  statusBox_ = MakeReadOnlyBox(client, QStringLiteral("Text4"), Twips(kStatusLine), UiFont(),
                               kFormGrey, kStatusGrey);
  statusBox_->setFrame(false);
  status_ = new StatusLine(statusBox_, this);

  betaLabel_ =
      MakeLabel(client, QStringLiteral("Label4"), Twips(kBeta), UiFont(9.75), kFormGrey, kBetaRed);
  SetCaption(betaLabel_, QStringLiteral("BETA"));

  navigator_ = new FrameNavigator(client, this);
}

void Form1::BuildMenus() {
  exports_ = new ExportActions(
      this, platform_, [this]() -> ShownDocument& { return Shown(); },
      [this]() -> ChartView& { return *chart_; }, [this] { return chartChoice_.Channels(); });
  actions_ = new WindowActions(this, *exports_, *chart_);
  actions_->BuildMenuBar(menuBar());
  logChartMenu_ = actions_->BuildChartMenu(chart_);
  archiveChartMenu_ = actions_->BuildMissionChartMenu(chart_);
  chart_->SetContextMenu(logChartMenu_);

  connect(actions_->Open, &QAction::triggered, this, &Form1::OpenTextFile);
  connect(actions_->OpenArchive, &QAction::triggered, this, &Form1::OpenArchive);
  connect(actions_->Reload, &QAction::triggered, this, &Form1::Reload);
  connect(actions_->Exit, &QAction::triggered, this, &Form1::ExitProgram);
  connect(actions_->WriteReport, &QAction::toggled, &documents_->Log(),
          &LogDocument::SetReportEnabled);
  connect(actions_->FollowLog, &QAction::toggled, &documents_->Log(), &LogDocument::SetFollowing);
  connect(actions_->GoToFrame, &QAction::triggered, this, &Form1::GoToFrame);
  connect(actions_->Passes, &QAction::triggered, this, &Form1::ShowPasses);
  connect(actions_->Stations, &QAction::triggered, this, &Form1::ShowStations);
  connect(actions_->Info, &QAction::triggered, this, &Form1::ShowAbout);
}

void Form1::BuildWindowInput() {
  new FrameStepKeys(
      this, navigator_->ScrollBar(), [this] { return Shown().FrameCount() > 0; },
      [this] { chart_->ResetView(); });
  auto* clicks = new ChannelRowClicks(
      this, [this](int k) { rows_->Button(k)->click(); }, [this](int k) { ToggleChartChannel(k); });
  for (int i = 0; i < kChannelCount; ++i) {
    clicks->Watch(rows_->Button(i), i, false);
    clicks->Watch(rows_->NameLabel(i), i, true);
  }
  new LogDrop(this,
              [this](const QString& path) { OpenLog(QFile::encodeName(path).toStdString()); });

  connect(rows_, &ChannelRows::ButtonClicked, this, &Form1::SelectChannel);
  connect(navigator_, &FrameNavigator::FrameChosen, this, &Form1::ShowFrame);
  // A click on a point shows its frame, through the scroll bar like a step.
  connect(chart_, &ChannelChart::FrameChosen, navigator_, &FrameNavigator::GoTo);
}

void Form1::BuildLimits() {
  limits_ = new LimitsView({this, platform_, *rows_, *status_, *navigator_,
                            [this]() -> ShownDocument& { return Shown(); },
                            [this] { ShowFrame(navigator_->Position()); }, decimalSeparator_},
                           this);
  const auto enable = [this](bool any) {
    for (QAction* action :
         {actions_->NoLimits, actions_->NextViolation, actions_->PreviousViolation}) {
      action->setEnabled(any);
    }
  };
  enable(false);
  connect(limits_, &LimitsView::LimitsChanged, this, enable);
  connect(limits_, &LimitsView::LimitsChanged, this, [this] {
    chart_->SetLimits(limits_->Limits(), limits_->Levels());
    // The frames CSV exports gain the Limits column --csv --limits writes.
    for (ShownDocument* document : documents_->Documents()) {
      document->SetExportLimits(limits_->Limits());
    }
  });
  connect(actions_->Limits, &QAction::triggered, limits_, &LimitsView::ChooseFile);
  connect(actions_->NoLimits, &QAction::triggered, limits_, &LimitsView::DropLimits);
  connect(actions_->NextViolation, &QAction::triggered, limits_, &LimitsView::GoToNextViolation);
  connect(actions_->PreviousViolation, &QAction::triggered, limits_,
          &LimitsView::GoToPreviousViolation);
}

void Form1::UseLimitsFile(const std::string& path) {
  limits_->UseFile(path);
}

void Form1::ConnectDocument() {
  for (ShownDocument* document : documents_->Documents()) {
    connect(document, &ShownDocument::FramesReset, this, &Form1::ShowNewDocument);
    connect(document, &ShownDocument::FramesAppended, this, &Form1::ShowChangedDocument);
    connect(document, &ShownDocument::FramesReordered, this, &Form1::ShowReorderedDocument);
    connect(document, &ShownDocument::Message, status_, &StatusLine::ShowMessage);
    connect(document, &ShownDocument::ProblemChanged, status_, &StatusLine::SetProblem);
  }
  connect(&documents_->Log(), &LogDocument::LogReplaced, this, &Form1::ShowReplacedLog);
}

void Form1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

void Form1::ResetWindow() {
  rows_->ResetCaptions();
}

void Form1::OpenTextFile() {
  const QString current = DisplayText(Shown().Path().Bytes());
  OpenLog(QFile::encodeName(platform_.ChooseLogFile(this, current)).toStdString());
}

void Form1::OpenArchive() {
  // The dialog starts in the shown file's folder; after a file that is no
  // archive (told why), it comes back in that file's folder. A cancelled
  // dialog, or an archive that cannot be opened, changes nothing.
  QString folder = ArchiveDialogStart(Shown().Path());
  for (;;) {
    const std::string path =
        QFile::encodeName(platform_.ChooseArchiveFile(this, folder)).toStdString();
    if (path.empty()) return;
    const DocumentOpener::Outcome outcome = documents_->OpenArchive(
        kestrovan::BytePath(path), [this](bool on) { ShowWaitPointer(on); });
    ShowWaitPointer(false);
    ShowOpenOutcome(outcome.WarningTitle, outcome.Warning, outcome.Notes);
    if (outcome.Opened) return;
    folder = ArchiveDialogStart(kestrovan::BytePath(path));
  }
}

void Form1::OpenLog(const std::string& path) {
  // A cancelled dialog changes nothing.
  if (path.empty()) return;
  RunView view({this, frameTextBox_, statusBox_, status_, [this] { ResetWindow(); },
                [this](bool on) { ShowWaitPointer(on); }},
               documents_->Log().Report());
  const DocumentOpener::Outcome outcome =
      documents_->Open(kestrovan::BytePath(path), view, [this](bool on) { ShowWaitPointer(on); });
  // The normal pointer comes back however the run ended.
  ShowWaitPointer(false);
  ShowOpenOutcome(outcome.WarningTitle, outcome.Warning, outcome.Notes);
}

void Form1::ShowOpenOutcome(const QString& warningTitle, const QString& warning,
                            const QString& notes) {
  if (!warning.isEmpty()) platform_.Warn(this, warningTitle, warning);
  if (!notes.isEmpty()) status_->ShowMessage(notes);
}

void Form1::Reload() {
  if (Shown().Path().Empty()) return;
  OpenLog(Shown().Path().Bytes());
}

void Form1::ShowNewDocument() {
  ResetWindow();
  ShownDocument& shown = Shown();
  ShowCounterWidth();
  exports_->ExportFrames()->setEnabled(shown.ExportsFrames());
  navigator_->Reset(shown.FrameCount());
  limits_->DocumentReset();
  ShowStationChoice();
  passOfFrame_.Forget();
  tools_->DocumentChanged(ToolWindows::Change::Document);
  ShowFrame(1);
  PlotChartChannels();
  ShowWaitPointer(false);
}

void Form1::ShowChangedDocument() {
  // Frames the document gained: whoever watched the newest frame keeps
  // watching the newest one; anyone else stays where they are.
  const int count = Shown().FrameCount();
  ShowCounterWidth();
  navigator_->Grow(count);
  limits_->FramesAppended();
  passOfFrame_.Forget();
  if (count > 0) ShowFrame(navigator_->Position());
  PlotChartChannels();
  tools_->DocumentChanged(ToolWindows::Change::Appended);
}

void Form1::ShowCounterWidth() {
  // Seven-digit frame counts need the room of the BETA label (a followed log
  // may come to need it).
  const bool wide = Shown().FrameNumbersMayBeLong();
  betaLabel_->setVisible(!wide);
  navigator_->SetWideCounter(wide);
}

void Form1::ShowReorderedDocument() {
  // Frames put before the shown one: it stays shown under its new number,
  // and the marker goes with it.
  ShownDocument& shown = Shown();
  const int n = shown.NumberAfterReorder(navigator_->Position());
  const int count = shown.FrameCount();
  navigator_->Grow(count);
  if (n >= 1 && n <= count) navigator_->GoTo(n);
  limits_->DocumentReset();
  ShowStationChoice();
  passOfFrame_.Forget();
  tools_->DocumentChanged(ToolWindows::Change::Order);
  if (count > 0) ShowFrame(navigator_->Position());
  PlotChartChannels();
}

void Form1::LookAtFollowedLog() {
  documents_->Log().LookAtLog();
}

void Form1::ShowReplacedLog(const QString& why) {
  Reload();
  status_->ShowMessage(JoinedNotes(why, status_->Message()));
}

void Form1::ShowWaitPointer(bool on) {
  if (on == waitPointerShown_) return;
  waitPointerShown_ = on;
  platform_.SetWaitPointer(on);
}

void Form1::ShowFrame(int n) {
  ShownDocument& shown = Shown();
  if (n < 1 || n > shown.LargestFrameNumber()) return;
  const kestrovan::FrameRecord& frame = shown.Frame(n);
  const bool inDocument = n <= shown.FrameCount();
  rows_->ShowFrame(frame, inDocument, decimalSeparator_);
  ShowText(busTimeBox_, BusTimeText(frame));
  ShowText(frameTextBox_, QString::fromLatin1(frame.FrameText));
  // When and by whom the frame was received, on the header's boxes too.
  const QString reception = inDocument ? shown.ReceptionText(n) : QString();
  if (!reception.isEmpty()) {
    for (QLineEdit* box : {frameTextBox_, busTimeBox_}) {
      const QString whole = box->toolTip();
      box->setToolTip(whole.isEmpty() ? reception : whole + QLatin1Char('\n') + reception);
    }
  }
  chart_->SetMarkedFrame(n);
  // A step, End, F8, Go to Frame or a pass chosen: the chart follows. The
  // same frame shown again (other limits, new frames) leaves the view.
  if (n != shownFrame_) chart_->BringIntoView(n);
  shownFrame_ = n;
  status_->SetFrameNote(inDocument ? FrameIntegrityNote(n, frame.FrameText) : QString());
  limits_->ShowFrame(n, frame, inDocument);
  ShowReceptionNote(reception);
  tools_->ShowFrame(n);
}

QString Form1::PassNote(int n) {
  // Reading every reception of a large archive would hold up the first step.
  ShownDocument& shown = Shown();
  if (shown.FrameCount() > kMostFramesForPassNote) return QString();
  const ShownPass* pass = passOfFrame_.Of(shown, n);
  return pass != nullptr ? PassNoteText(*pass) : QString();
}

void Form1::ShowReceptionNote(const QString& reception) {
  status_->SetReceptionNote(reception);
}

void Form1::SelectChannel(int index) {
  if (index < 0 || index >= kChannelCount) return;
  chartChoice_.Choose(index);
  ShowChartChoice();
}

void Form1::ToggleChartChannel(int k) {
  if (k < 0 || k >= kChannelCount) return;
  switch (chartChoice_.Toggle(k)) {
    case ChartChoice::Change::Unchanged:
      return;
    case ChartChoice::Change::Full:
      status_->ShowTransient(ChartFullText(ChannelChart::kMaxChannels));
      return;
    case ChartChoice::Change::Changed:
      ShowChartChoice();
      return;
  }
}

void Form1::ShowChartChoice() {
  rows_->Highlight(chartChoice_.Chosen());
  PlotChartChannels();
}

void Form1::PlotChartChannels() {
  const std::vector<int>& shown = chartChoice_.Channels();
  const kestrovan::ChannelInfo& first =
      kestrovan::DefaultChannels()[static_cast<std::size_t>(shown.front())];
  // The name keeps its padding blanks: "Solar Panel 1    [mA]".
  chartGroup_->setTitle(
      ChartTitle(QString::fromLatin1(first.Name), QString::fromLatin1(first.Unit)));
  ChartInput input = Shown().ChartInputFor(shown);
  // The chart's context menu holds the entries of the frames it shows: a
  // log's by BusTime, an archive's by number (the chart enables them).
  chart_->SetContextMenu(input.Frames != nullptr && input.Frames->Labels == FrameLabels::Numbers
                             ? archiveChartMenu_
                             : logChartMenu_);
  // The levels of the frames about to be plotted (judged once per frames
  // and limits), so that the chart colours the points the value boxes do.
  chart_->SetLimits(limits_->Limits(), limits_->Levels());
  chart_->Plot(std::move(input));
}

void Form1::GoToFrame() {
  // One at a time: a second Ctrl+G brings the open one forward.
  if (auto* open = findChild<GoToFrameDialog*>(); open != nullptr && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* dialog = new GoToFrameDialog(
      this, [this] { return Shown().Index(); },
      [this](int n) {
        navigator_->GoTo(n);
        // Which pass the frame gone to belongs to, for a few seconds.
        const QString pass = PassNote(n);
        if (!pass.isEmpty()) status_->ShowTransient(FrameInPassText(n, pass));
      });
  dialog->show();
}

void Form1::ShowPasses() {
  tools_->ShowPasses();
}

PassesWindow* Form1::Passes() const {
  return tools_->Passes();
}

void Form1::ShowPass(int first, int low, int high) {
  if (first < 1 || first > Shown().FrameCount()) return;
  navigator_->GoTo(first);
  chart_->ShowFrames(low, high);
}

void Form1::ShowStations() {
  tools_->ShowStations();
}

StationsWindow* Form1::Stations() const {
  return tools_->Stations();
}

void Form1::ShowStationChoice() {
  const StationChoice choice = Shown().ShownStations();
  setWindowTitle(
      MainWindowTitle(choice.All() ? QString() : StationChoiceText(choice.Chosen, choice.Of)));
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
