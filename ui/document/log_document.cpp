#include "ui/document/log_document.h"

#include <QTime>
#include <algorithm>
#include <utility>

#include "decoder/frame.h"
#include "report/csv.h"
#include "report/report_writer.h"
#include "ui/chart/log_chart_source.h"
#include "ui/document/log_watcher.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

// The report's first blocks reach the file each as its frame is decoded, so
// that a pass being received can be read in it at once; a longer log's
// blocks go out a megabyte at a time.
constexpr std::uint64_t kReportBlocksWrittenOneByOne = 999;

}  // namespace

LogDocument::LogDocument(char decimalSeparator, QObject* parent)
    : ShownDocument(parent),
      decimalSeparator_(decimalSeparator),
      report_(kestrovan::DefaultChannels(), kReportBlocksWrittenOneByOne, decimalSeparator),
      watcher_(new LogWatcher(this)) {
  connect(watcher_, &LogWatcher::LookAgain, this, &LogDocument::LookAtLog);
}

LogDocument::~LogDocument() = default;

kestrovan::DecodeResult LogDocument::Open(const kestrovan::BytePath& log,
                                          kestrovan::DecodeObserver& view) {
  // The file as it is when the run starts: one put in its place later is a new log.
  const std::optional<kestrovan::FileIdentity> identity = kestrovan::IdentityOf(log);
  // The report writer hears each frame first, so its status is current when
  // the view shows it.
  const kestrovan::DecodeResult result =
      kestrovan::DecodeTextFile(log, telemetry_, {&receipts_, &report_, &view});
  // A log that could not be opened reached neither the store nor the report.
  if (!result.Opened) return result;

  path_ = log;
  follower_.reset();
  watcher_->Stop();
  followStatus_.clear();
  SayReportProblem();
  emit FramesReset();
  if (identity) StartFollowing(*identity, result);
  return result;
}

void LogDocument::StartFollowing(const kestrovan::FileIdentity& identity,
                                 const kestrovan::DecodeResult& run) {
  follower_.emplace(path_, identity, run, kestrovan::kNoFrameLimit,
                    kestrovan::LogFollower::Clock::now());
  if (following_) watcher_->Watch(DisplayText(path_.Bytes()));
}

void LogDocument::SetFollowing(bool on) {
  following_ = on;
  if (!on) {
    watcher_->Stop();
    return;
  }
  if (!follower_) return;
  // What came while following was off is taken up at once.
  watcher_->Watch(DisplayText(follower_->Path().Bytes()));
  LookAtLog();
}

void LogDocument::StopFollowing() {
  watcher_->Stop();
  follower_.reset();
}

void LogDocument::SetReportEnabled(bool on) {
  report_.SetEnabled(on);
  if (!on || !follower_) return;
  CatchUpReport();
  if (const auto& status = report_.Status()) emit Message(DisplayText(*status));
  SayReportProblem();
}

void LogDocument::CatchUpReport() {
  if (!follower_ || !report_.NeedsWritingWhole()) return;
  report_.WriteWhole(follower_->Path(), telemetry_.StoredFrames(), follower_->FrameLines());
}

QString LogDocument::ReportProblem() const {
  const auto& status = report_.Status();
  return report_.Failed() && status ? DisplayText(*status) : QString();
}

void LogDocument::SayReportProblem() {
  emit ProblemChanged(ReportProblem());
}

void LogDocument::Say(const QString& text) {
  SayReportProblem();
  emit Message(text);
}

QString LogDocument::FollowStatus() const {
  if (!followStatus_.isEmpty()) return followStatus_;
  // No frame came yet since the log was opened: the report's own status.
  const auto& status = report_.Status();
  return status && !report_.Failed() ? DisplayText(*status)
                                     : FollowingText(DisplayText(follower_->Path().Bytes()));
}

void LogDocument::LookAtLog() {
  if (!follower_ || !following_) return;
  using Event = kestrovan::LogFollower::Event;
  kestrovan::FrameStoreWriter store(telemetry_);
  kestrovan::DecodeObserver* observers[] = {&store, &receipts_, &report_};
  const kestrovan::LogFollower::PollResult poll =
      follower_->Poll(kestrovan::LogFollower::Clock::now(), observers);
  // The blocks beyond the window's frames go out at the end of every look.
  report_.Flush();
  const QString path = DisplayText(follower_->Path().Bytes());

  // A read that fails is said once; the next looks try again from the same
  // place, and the first that reads says so.
  if (poll.Error) Say(FollowReadFailedText(DisplayText(poll.Error->Text())));

  switch (poll.What) {
    case Event::Nothing: {
      // A report that could not be written is tried again at every look.
      const std::optional<std::string> before = report_.Status();
      CatchUpReport();
      if (report_.Status() != before) Say(FollowStatus());
      if (poll.Resumed) Say(FollowReadAgainText(path));
      return;
    }
    case Event::Vanished:
      Say(LogGoneText(path));
      return;
    case Event::Replaced:
      // A rotation or a new pass written over it: a fresh run, as if opened again.
      emit LogReplaced(LogReplacedText(path));
      return;
    case Event::Returned:
    case Event::Appended:
      CatchUpReport();
      emit FramesAppended();
      followStatus_ = FollowingText(path, follower_->FrameLines(),
                                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
      Say(poll.Resumed ? FollowReadAgainPrefix(path, followStatus_) : followStatus_);
      return;
  }
}

int LogDocument::LargestFrameNumber() const {
  return std::max(FrameCount(), kestrovan::kLogFramePlaces);
}

const kestrovan::FrameRecord& LogDocument::Frame(int n) {
  return telemetry_.Frame(n);
}

void LogDocument::JudgeFrames(kestrovan::FrameLevelsBuilder& levels) {
  for (int n = 1; n <= FrameCount(); ++n) levels.Add(Frame(n));
}

QString LogDocument::ReceptionText(int n) {
  if (n < 1 || n > FrameCount()) return QString();
  return ReceptionTextOf(receipts_.Kept(static_cast<std::uint64_t>(n)));
}

ShownReceptions LogDocument::Receptions() {
  ShownReceptions shown;
  kestrovan::Receptions& receptions = shown.Receptions;
  receptions.Stations.emplace_back();
  receptions.FrameCount = static_cast<std::uint32_t>(FrameCount());
  receptions.List.reserve(receptions.FrameCount);
  for (int n = 1; n <= FrameCount(); ++n) {
    const kestrovan::FrameRecord& frame = Frame(n);
    kestrovan::Reception& r = receptions.List.emplace_back();
    r.Frame = static_cast<std::uint32_t>(n - 1);
    r.Received = receipts_.Kept(static_cast<std::uint64_t>(n)).Received;
    r.BusTime = frame.BusTime;
    r.Cut = !kestrovan::CheckFrameText(frame.FrameText).Whole();
  }
  return shown;
}

FrameIndex LogDocument::Index() {
  FrameIndex index = IndexOf(telemetry_);
  // A log whose lines say when they were received is searched by time too.
  for (const kestrovan::FrameReceipt& receipt : receipts_.KeptReceipts()) {
    if (!receipt.Received) continue;
    if (!index.FirstReceived || *receipt.Received < *index.FirstReceived) {
      index.FirstReceived = receipt.Received;
    }
    if (!index.LastReceived || *receipt.Received > *index.LastReceived) {
      index.LastReceived = receipt.Received;
    }
  }
  if (index.FirstReceived) {
    index.NearestReceived = [this](std::int64_t utc) { return FrameReceivedNearest(utc); };
  }
  return index;
}

std::optional<int> LogDocument::FrameReceivedNearest(kestrovan::UtcSeconds time) const {
  // The lines need not be in time order (two decoders, a clock set back):
  // every frame is looked at, and of equally near ones the first is taken.
  std::optional<int> nearest;
  std::uint64_t best = 0;
  const auto receipts = receipts_.KeptReceipts();
  for (std::size_t i = 0; i < receipts.size() && i < static_cast<std::size_t>(FrameCount()); ++i) {
    if (!receipts[i].Received) continue;
    const std::int64_t at = *receipts[i].Received;
    const std::uint64_t distance =
        at > time ? static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(time)
                  : static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(at);
    if (!nearest || distance < best) {
      nearest = static_cast<int>(i + 1);
      best = distance;
    }
  }
  return nearest;
}

ChartInput LogDocument::ChartInputFor(const std::vector<int>& channels) {
  // The chart tells by the frames how they stand to the last ones.
  return LogChartInput(telemetry_, channels, decimalSeparator_);
}

QString LogDocument::ExportFramesDialogTitle() const {
  return ExportFramesTitle();
}

QByteArray LogDocument::FramesCsv(const ReadProgress& progress) {
  const FramesCsvRows rows = CsvRows();
  std::string csv = rows.Header();
  const auto frames = telemetry_.StoredFrames();
  const auto receipts = receipts_.KeptReceipts();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // A long log's export says how far it is, and can be stopped.
    if (progress && i > 0 && i % kFramesBetweenProgress == 0 && !progress(i)) return {};
    rows.Append(csv, i + 1, frames[i],
                i < receipts.size() ? receipts[i] : kestrovan::FrameReceipt{});
  }
  return QByteArray::fromStdString(csv);
}

QByteArray LogDocument::ShownChannelsCsv(const std::vector<int>& channels,
                                         const ReadProgress& /*progress*/) {
  return QByteArray::fromStdString(kestrovan::CsvOfChannels(
      telemetry_.Channels, telemetry_.StoredFrames(), receipts_.KeptReceipts(), channels));
}

QString LogDocument::RunNotesOf(const kestrovan::LogCounts& counts) const {
  // What the window could not keep, or did not find, goes to the status
  // line beside the report's status.
  RunSummary run;
  run.Counts = counts;
  run.NoFrameLines = DisplayText(kestrovan::NoFrameLinesText(path_));
  if (report_.Status()) run.ReportStatus = DisplayText(*report_.Status());
  run.ReportWhole = report_.Status() && !report_.Failed();
  return RunNotes(run);
}

}  // namespace kestrovan::ui
