#include "ui/window/form1.h"

#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>

#include "archive/mission_archive.h"
#include "report/report_writer.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_view.h"
#include "ui/chart/mission_chart.h"
#include "ui/document/archive_document.h"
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
#include "ui/window/run_view.h"
#include "ui/window/status_line.h"
#include "ui/window/window_actions.h"
#include "ui/window/window_input.h"
#include "ui/window/window_layout.h"

namespace kestrovan::ui {

namespace {

QRect Twips(const layout::Box& box) {
  return TwipsRect(box.x, box.y, box.width, box.height);
}

}  // namespace

Form1::Form1(Platform& platform, QWidget* parent)
    : QMainWindow(parent), platform_(platform), chartChoice_(ChannelChart::kMaxChannels) {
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
  client->setFixedSize(Px(layout::kClient.width), Px(layout::kClient.height));
  SetColours(client, layout::kFormGrey, layout::kBlack);
  setCentralWidget(client);

  document_ = new LogDocument(state_, this);
  archive_ = new ArchiveDocument(this);
  groupStyle_ = new PlainGroupFrameStyle(this);
  BuildHeader(client);
  rows_ = new ChannelRows(client, groupStyle_, this);
  BuildBottomRow(client);
  BuildMenus();
  BuildWindowInput();
  ConnectDocument();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  ResetWindow();
}

Form1::~Form1() {
  delete about_;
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
  chart_->SetDecimalSeparator(state_.DecimalSeparator);
  chart_->setObjectName(QStringLiteral("MSChart1"));
  chart_->setGeometry(Twips(kChart));
  chart_->setToolTip(QStringLiteral("graphical value"));
  chart_->setFont(UiFont());
  chart_->setAcceptDrops(false);
  chart_->viewport()->setAcceptDrops(false);

  missionChart_ = new MissionChart(chartGroup_);
  missionChart_->SetDecimalSeparator(state_.DecimalSeparator);
  missionChart_->setObjectName(QStringLiteral("MissionChart"));
  missionChart_->setGeometry(Twips(kChart));
  missionChart_->setToolTip(QStringLiteral("graphical value"));
  missionChart_->setFont(UiFont());
  missionChart_->setAcceptDrops(false);
  missionChart_->viewport()->setAcceptDrops(false);
  missionChart_->hide();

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
      this, platform_, state_,
      [this]() -> ChartView& {
        if (ShowsArchive()) return *missionChart_;
        return *chart_;
      },
      [this] { return chartChoice_.Channels(); });
  actions_ = new WindowActions(this, *exports_, *chart_, *missionChart_);
  actions_->BuildMenuBar(menuBar());
  chart_->SetContextMenu(actions_->BuildChartMenu(chart_));
  missionChart_->SetContextMenu(actions_->BuildMissionChartMenu(missionChart_));
  ShowChartOf(false);

  connect(actions_->Open, &QAction::triggered, this, &Form1::OpenTextFile);
  connect(actions_->OpenArchive, &QAction::triggered, this, &Form1::OpenArchive);
  connect(actions_->Reload, &QAction::triggered, this, &Form1::Reload);
  connect(actions_->Exit, &QAction::triggered, this, &Form1::ExitProgram);
  connect(actions_->WriteReport, &QAction::toggled, document_, &LogDocument::SetReportEnabled);
  connect(actions_->FollowLog, &QAction::toggled, document_, &LogDocument::SetFollowing);
  connect(actions_->GoToFrame, &QAction::triggered, this, &Form1::GoToFrame);
  connect(actions_->Info, &QAction::triggered, this, &Form1::ShowAbout);
}

void Form1::BuildWindowInput() {
  new FrameStepKeys(
      this, navigator_->ScrollBar(), [this] { return FrameCount() > 0; },
      [this] { ShowsArchive() ? missionChart_->ResetView() : chart_->ResetView(); });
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
  connect(missionChart_, &MissionChart::FrameChosen, navigator_, &FrameNavigator::GoTo);
}

void Form1::ConnectDocument() {
  connect(document_, &LogDocument::FramesReset, this, &Form1::ShowNewLog);
  connect(document_, &LogDocument::FramesAppended, this, &Form1::ShowGrownLog);
  connect(document_, &LogDocument::LogReplaced, this, &Form1::ShowReplacedLog);
  connect(document_, &LogDocument::Message, status_, &StatusLine::ShowMessage);
  connect(document_, &LogDocument::ReportProblemChanged, status_, &StatusLine::SetProblem);
  connect(archive_, &ArchiveDocument::FramesReordered, this, [this] { ShowChangedArchive(false); });
  connect(archive_, &ArchiveDocument::FramesAppended, this, [this] { ShowChangedArchive(true); });
  connect(archive_, &ArchiveDocument::Message, status_, &StatusLine::ShowMessage);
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
  const QString current =
      DisplayText(ShowsArchive() ? archive_->Path().Bytes() : document_->Path().Bytes());
  OpenLog(QFile::encodeName(platform_.ChooseLogFile(this, current)).toStdString());
}

void Form1::OpenArchive() {
  const QString current =
      DisplayText(ShowsArchive() ? archive_->Path().Bytes() : document_->Path().Bytes());
  OpenArchiveFile(QFile::encodeName(platform_.ChooseArchiveFile(this, current)).toStdString());
}

void Form1::OpenLog(const std::string& path) {
  // A cancelled dialog changes nothing.
  if (path.empty()) return;
  // An archive is known by its content, whatever its name.
  if (kestrovan::HasSqliteHeader(kestrovan::BytePath(path))) {
    OpenArchiveFile(path);
    return;
  }
  RunView view({this, frameTextBox_, statusBox_, status_, [this] { ResetWindow(); },
                [this](bool on) { ShowWaitPointer(on); }},
               state_.Report);
  const kestrovan::DecodeResult result = document_->Open(kestrovan::BytePath(path), view);
  // The normal pointer comes back however the run ended.
  ShowWaitPointer(false);

  if (!result.Opened) {
    platform_.Warn(this, OpenWarningTitle(), CannotOpenText(DisplayText(result.Error->Text())));
    return;
  }
  if (!result.Ok()) {
    platform_.Warn(this, OpenWarningTitle(), ReadFailedText(DisplayText(result.Error->Text())));
  }
  ShowRunNotes(result.Counts);
}

void Form1::Reload() {
  if (ShowsArchive()) {
    OpenArchiveFile(archive_->Path().Bytes());
    return;
  }
  if (document_->Path().Empty()) return;
  OpenLog(document_->Path().Bytes());
}

void Form1::OpenArchiveFile(const std::string& path) {
  // A cancelled dialog, or an archive that cannot be opened, changes nothing.
  if (path.empty()) return;
  ShowWaitPointer(true);
  const kestrovan::FileResult error = archive_->Open(kestrovan::BytePath(path));
  if (error) {
    ShowWaitPointer(false);
    platform_.Warn(this, OpenArchiveWarningTitle(),
                   CannotOpenArchiveText(DisplayText(error->Text())));
    return;
  }
  ShowNewArchive();
  ShowWaitPointer(false);
}

bool Form1::ShowsArchive() const {
  return archive_->IsOpen();
}

int Form1::FrameCount() const {
  return ShowsArchive() ? archive_->FrameCount() : document_->Telemetry().FrameCount;
}

void Form1::ShowNewArchive() {
  // The log shown before is no longer followed, and its report not written.
  document_->StopFollowing();
  ResetWindow();
  status_->SetFrameNote(QString());
  status_->SetProblem(QString());
  status_->ShowMessage(archive_->SummaryText());
  ShowChartOf(true);
  navigator_->Reset(archive_->FrameCount());
  ShowFrame(1);
  PlotChartChannels(PlotReason::NewFrames);
}

void Form1::ShowChangedArchive(bool appended) {
  // Frames another program added: whoever watched the newest frame keeps
  // watching the newest one; anyone else stays where they are.
  navigator_->Grow(archive_->FrameCount());
  if (archive_->FrameCount() > 0) ShowFrame(navigator_->Position());
  PlotChartChannels(appended ? PlotReason::Grew : PlotReason::NewFrames);
}

void Form1::ShowChartOf(bool archive) {
  // An archive's frame counts need the room of the BETA label.
  betaLabel_->setVisible(!archive);
  navigator_->SetWideCounter(archive);
  chart_->setVisible(!archive);
  missionChart_->setVisible(archive);
  // The CSV export writes the frames of a log the window holds; time to
  // scale is the log chart's, the axis choices the archive chart's.
  exports_->ExportFrames()->setEnabled(!archive);
  chart_->TimeToScaleAction()->setEnabled(!archive);
  chart_->ShowWholeLogAction()->setEnabled(!archive);
  for (QAction* axis : missionChart_->AxisActions()) axis->setEnabled(archive);
  missionChart_->ShowWholeAction()->setEnabled(archive);
}

void Form1::LookAtFollowedLog() {
  document_->LookAtLog();
}

void Form1::ShowRunNotes(const kestrovan::LogCounts& counts) {
  // What the window could not keep, or did not find, goes to the status
  // line beside the report's status.
  const kestrovan::ReportWriter& report = document_->Report();
  RunSummary run;
  run.Counts = counts;
  run.NoFrameLines = DisplayText(kestrovan::NoFrameLinesText(document_->Path()));
  if (report.Status()) run.ReportStatus = DisplayText(*report.Status());
  run.ReportWhole = report.Status() && !report.Failed();
  const QString notes = RunNotes(run);
  if (!notes.isEmpty()) status_->ShowMessage(notes);
}

void Form1::ShowNewLog() {
  // A log opened after an archive takes the archive's place.
  archive_->Close();
  ShowChartOf(false);
  navigator_->Reset(document_->Telemetry().FrameCount);
  ShowFrame(1);
  PlotChartChannels();
  ShowWaitPointer(false);
}

void Form1::ShowGrownLog() {
  const int count = document_->Telemetry().FrameCount;
  navigator_->Grow(count);
  if (count > 0) ShowFrame(navigator_->Position());
  PlotChartChannels();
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
  const bool archive = ShowsArchive();
  if (n < 1 || n > (archive ? archive_->FrameCount() : kestrovan::kMaxFrames)) return;
  const kestrovan::TelemetryStore& store = document_->Telemetry();
  const kestrovan::FrameRecord& frame =
      archive ? archive_->Frame(n) : store.Frames[static_cast<std::size_t>(n)];
  const bool inLog = archive || n <= store.FrameCount;
  rows_->ShowFrame(frame, inLog, state_.DecimalSeparator);
  ShowText(busTimeBox_, BusTimeText(frame));
  ShowText(frameTextBox_, QString::fromLatin1(frame.FrameText));
  if (archive) {
    // When and by whom the frame was received, on the header's boxes.
    const QString reception = archive_->ReceptionText(n);
    for (QLineEdit* box : {frameTextBox_, busTimeBox_}) {
      const QString whole = box->toolTip();
      box->setToolTip(whole.isEmpty() ? reception : whole + QLatin1Char('\n') + reception);
    }
  }
  if (archive) {
    missionChart_->SetMarkedFrame(n);
  } else {
    chart_->SetMarkedFrame(n);
  }
  status_->SetFrameNote(inLog ? FrameIntegrityNote(n, frame.FrameText) : QString());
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

void Form1::PlotChartChannels(PlotReason reason) {
  const std::vector<int>& shown = chartChoice_.Channels();
  const kestrovan::ChannelInfo& first =
      kestrovan::DefaultChannels()[static_cast<std::size_t>(shown.front())];
  // The name keeps its padding blanks: "Solar Panel 1    [mA]".
  chartGroup_->setTitle(
      ChartTitle(QString::fromLatin1(first.Name), QString::fromLatin1(first.Unit)));
  if (ShowsArchive()) {
    PlotMissionChannels(reason);
    return;
  }
  std::vector<ChartChannel> channels;
  for (int k : shown) {
    const kestrovan::ChannelInfo& info = kestrovan::DefaultChannels()[static_cast<std::size_t>(k)];
    ChartChannel channel;
    channel.Channel = k;
    channel.Name = QString::fromLatin1(kestrovan::TrimmedName(info));
    channel.Unit = QString::fromLatin1(info.Unit);
    channel.Rows = ChartRowsFor(document_->Telemetry(), k, state_.DecimalSeparator);
    channels.push_back(std::move(channel));
  }
  chart_->PlotChannels(std::move(channels));
}

void Form1::PlotMissionChannels(PlotReason reason) {
  std::vector<MissionChannel> channels;
  for (int k : chartChoice_.Channels()) {
    const kestrovan::ChannelInfo& info = kestrovan::DefaultChannels()[static_cast<std::size_t>(k)];
    MissionChannel channel;
    channel.Channel = k;
    channel.Name = QString::fromLatin1(kestrovan::TrimmedName(info));
    channel.Unit = QString::fromLatin1(info.Unit);
    channel.Values = &archive_->ChannelColumn(k);
    channels.push_back(std::move(channel));
  }
  MissionFrames frames;
  frames.Count = archive_->FrameCount();
  frames.ReceiveTimes = &archive_->ReceiveTimes();
  frames.BusTimes = &archive_->BusTimes();
  const MissionChart::Change change =
      reason == PlotReason::NewFrames ? MissionChart::Change::NewFrames
      : reason == PlotReason::Grew    ? MissionChart::Change::Grew
                                      : MissionChart::Change::SameFrames;
  missionChart_->Plot(std::move(channels), frames, change);
}

void Form1::GoToFrame() {
  // One at a time: a second Ctrl+G brings the open one forward.
  if (auto* open = findChild<GoToFrameDialog*>(); open != nullptr && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* dialog = new GoToFrameDialog(
      this, [this] { return GoToFrameIndex(); }, [this](int n) { navigator_->GoTo(n); });
  dialog->show();
}

FrameIndex Form1::GoToFrameIndex() {
  if (!ShowsArchive()) return IndexOf(document_->Telemetry());
  FrameIndex index;
  index.Count = archive_->FrameCount();
  index.LargestFrameNumber = index.Count;
  index.BusTimeOf = [this](int n) {
    return static_cast<long long>(
        archive_->BusTimes()[static_cast<std::size_t>(n - 1)].value_or(0));
  };
  index.NearestReceived = [this](std::int64_t utc) { return archive_->FrameNearest(utc); };
  return index;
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
