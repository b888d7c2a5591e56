#include "ui/document/archive_document.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <utility>

#include "archive/archive_file_reads.h"
#include "archive/archive_summary.h"
#include "archive/pass_receptions.h"
#include "decoder/channels.h"
#include "decoder/receive_time.h"
#include "location/archive_location.h"
#include "report/csv.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

// Another program's new frames are seen within about a second. A server
// tells its commits on the window's own connection (LISTEN), so a look
// there asks the server nothing: it looks four times as often, and
// another station's commit shows within a quarter of a second.
constexpr int kLookMilliseconds = 1000;
constexpr int kServerLookMilliseconds = 250;
// A read that finds the archive busy (another program finishing an import)
// gives up after this long: the window must not hang meanwhile, and the next
// look tries again.
constexpr std::chrono::milliseconds kBusyWait{200};

// The chart's columns before the archive's values fill them.
ChartColumn NewChannelColumn(int channel) {
  const kestrovan::ChannelInfo& info =
      kestrovan::DefaultChannels()[static_cast<std::size_t>(channel)];
  ChartColumn column;
  column.Channel = channel;
  column.Name = QString::fromLatin1(kestrovan::TrimmedName(info));
  column.Unit = QString::fromLatin1(info.Unit);
  return column;
}

ChartFrames NewChartFrames() {
  ChartFrames frames;
  frames.Labels = FrameLabels::Numbers;
  return frames;
}

kestrovan::ColumnShapes<ChartColumn, ChartFrames> ChartShapes() {
  return {&NewChannelColumn, &NewChartFrames};
}

QString StationName(const kestrovan::ArchivedReception& reception) {
  if (reception.Station) return QString::fromStdString(*reception.Station);
  const QString log = DisplayText(reception.LogPath);
  return log.section(QLatin1Char('/'), -1);
}

// The archive's shared index beside it, while a connection reads it in WAL mode.
kestrovan::BytePath SharedIndexPath(const kestrovan::BytePath& archive) {
  return kestrovan::BytePath(archive.Bytes() + "-shm");
}

// What the exports write of each frame the decode loop reads: its number,
// its decoded record and when and by which stations it was received.
using FrameRow = std::function<void(std::uint64_t, const kestrovan::FrameRecord&,
                                    const kestrovan::FrameReceipt&)>;

// Hands every frame the decode loop reads to `row`, with the receipt that
// `receipts` (listed before it) tells of it.
class FrameRows final : public kestrovan::DecodeObserver {
 public:
  FrameRows(const kestrovan::FrameReceipts& receipts, FrameRow row)
      : receipts_(receipts), row_(std::move(row)) {}
  void Started(const kestrovan::BytePath&) override {}
  void FrameDecoded(std::uint64_t number, const kestrovan::FrameRecord& frame) override {
    row_(number, frame, receipts_.Current());
  }
  void Finished() override {}

 private:
  const kestrovan::FrameReceipts& receipts_;
  FrameRow row_;
};

// The frames of `stream` through the decode loop both programs make, so they
// are decoded as the batch decoder decodes an archive given as a log. Says
// why the stream ended early.
kestrovan::FileResult DecodeLines(kestrovan::FrameLineStream& stream,
                                  const kestrovan::BytePath& path,
                                  std::span<kestrovan::DecodeObserver* const> observers,
                                  std::function<bool()> stopRequested = {}) {
  std::istream lines(&stream);
  kestrovan::LogInput log;
  log.Adopt(lines, path);
  kestrovan::DecodeOptions options;
  options.StopRequested = std::move(stopRequested);
  kestrovan::DecodeLog(log, observers, options);
  if (!stream.Failure().empty()) return kestrovan::FileError{path, stream.Failure()};
  return std::nullopt;
}

// Each frame the decode loop reads, added to the levels.
class LevelsOfFrames final : public kestrovan::DecodeObserver {
 public:
  explicit LevelsOfFrames(kestrovan::FrameLevelsBuilder& levels) : levels_(levels) {}
  void Started(const kestrovan::BytePath&) override {}
  void FrameDecoded(std::uint64_t, const kestrovan::FrameRecord& frame) override {
    levels_.Add(frame);
  }
  void Finished() override {}

 private:
  kestrovan::FrameLevelsBuilder& levels_;
};

// Every frame of the archive in archive order with its receipt, read as the
// batch decoder reads an archive given as a log (the same lines through the
// same decode loop), so the exports hold the same frames and cells as its
// outputs. Says why the archive could not be read to its end.
// With `only`, the frames it holds alone, numbered from 1 as the window
// numbers them.
kestrovan::FileResult EachFrame(kestrovan::ArchiveReads& reads, const kestrovan::BytePath& path,
                                const kestrovan::FrameIdSet* only, FrameRow row,
                                std::function<bool()> stopRequested = {}) {
  const std::unique_ptr<kestrovan::FrameLineStream> stream = reads.FrameLines(only);
  kestrovan::FrameReceipts receipts(*stream);
  FrameRows rows(receipts, std::move(row));
  // The receipts first: the rows read the current one.
  kestrovan::DecodeObserver* observers[] = {&receipts, &rows};
  return DecodeLines(*stream, path, observers, std::move(stopRequested));
}

// The shown channels' CSV row of one frame (report/csv.h), numbered in
// archive order, so its cells are written in one place.
void AppendChannelsRow(std::string& csv, std::uint64_t number, const kestrovan::FrameRecord& frame,
                       const kestrovan::FrameReceipt& receipt, const std::vector<int>& channels) {
  const std::string one = kestrovan::CsvOfChannels(
      kestrovan::DefaultChannels(), std::span<const kestrovan::FrameRecord>(&frame, 1),
      std::span<const kestrovan::FrameReceipt>(&receipt, 1), channels);
  // One frame's CSV: the header line, then "1,BusTime,...".
  const std::size_t row = one.find('\n') + 1;
  const std::size_t afterNumber = one.find(',', row);
  csv += std::to_string(number);
  csv.append(one, afterNumber, std::string::npos);
}

}  // namespace

ArchiveDocument::ArchiveDocument(QObject* parent)
    : ShownDocument(parent), whole_(std::make_unique<ChartCache>(ChartShapes())) {
  timer_.setInterval(kLookMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ArchiveDocument::LookForNewFrames);
}

ArchiveDocument::~ArchiveDocument() = default;

kestrovan::FileResult ArchiveDocument::Open(const kestrovan::BytePath& path) {
  if (kestrovan::FileResult error = Load(path, {})) return error;
  // An archive has no report whose problem could stand in front.
  emit ProblemChanged(QString());
  emit Message(SummaryText());
  emit FramesReset();
  return std::nullopt;
}

kestrovan::FileResult ArchiveDocument::Load(const kestrovan::BytePath& path,
                                            const StationChoice& stations) {
  const kestrovan::ArchiveLocation location = kestrovan::Locate(path);
  const bool server = location.OnServer();
  std::unique_ptr<kestrovan::ArchiveReads> reads;
  if (kestrovan::FileResult error = kestrovan::OpenArchiveReads(
          location, kBusyWait, kestrovan::kWindowApplicationName, reads)) {
    return error;
  }
  auto whole = std::make_unique<ChartCache>(ChartShapes());
  if (kestrovan::FileResult error = whole->Load(*reads)) return error;
  auto held = std::make_unique<HeldChart>(*whole, *reads);
  std::unique_ptr<kestrovan::StationFilterReads> filter;
  std::unique_ptr<ChartCache> chosen;
  if (!stations.All()) {
    filter = std::make_unique<kestrovan::StationFilterReads>(*reads, stations.Chosen, *held);
    chosen = std::make_unique<ChartCache>(ChartShapes());
    if (kestrovan::FileResult error = chosen->Load(*filter)) return error;
  }
  // Each reads through the ones it was made over: it goes first.
  chosen_.reset();
  Disconnect();
  reads_ = std::move(reads);
  whole_ = std::move(whole);
  held_ = std::move(held);
  filter_ = std::move(filter);
  chosen_ = std::move(chosen);
  stations_ = stations;
  path_ = path;
  server_ = server;
  // A server has no file that another could be put in place of.
  identity_ = server ? std::nullopt : kestrovan::IdentityOf(path);
  sharedIndex_ = server ? std::nullopt : kestrovan::IdentityOf(SharedIndexPath(path));
  framePosition_ = 0;
  // Another archive: no frame of the last one is followed to a new number.
  movedFrom_ = 0;
  movedTo_ = 0;
  timer_.setInterval(server ? kServerLookMilliseconds : kLookMilliseconds);
  timer_.start();
  return std::nullopt;
}

void ArchiveDocument::Disconnect() {
  filter_.reset();
  held_.reset();
  reads_.reset();
}

void ArchiveDocument::Close() {
  timer_.stop();
  chosen_.reset();
  Disconnect();
  stations_ = {};
  whole_->Clear();
  path_ = {};
  identity_.reset();
  sharedIndex_.reset();
  server_ = false;
  framePosition_ = 0;
}

kestrovan::ArchiveReads& ArchiveDocument::View() {
  if (filter_ != nullptr) return *filter_;
  return *reads_;
}

const kestrovan::FrameIdSet* ArchiveDocument::ShownFrames() const {
  return filter_ != nullptr ? &filter_->Shown() : nullptr;
}

void ArchiveDocument::ShowStations(const StationChoice& choice) {
  if (reads_ == nullptr) return;
  const bool anyShown = framePosition_ >= 1 && framePosition_ <= FrameCount();
  const auto shownAt = static_cast<std::uint64_t>(framePosition_ - 1);
  const std::optional<std::int64_t> shownId =
      anyShown ? std::optional<std::int64_t>(Order().IdAt(shownAt)) : std::nullopt;
  const std::optional<kestrovan::UtcSeconds> shownTime =
      anyShown ? Order().ReceivedAt(shownAt) : std::nullopt;
  // The whole archive's order and columns are held: a choice picks from
  // them, after one look for what another program changed meanwhile.
  std::unique_ptr<kestrovan::StationFilterReads> filter;
  std::unique_ptr<ChartCache> chosen;
  kestrovan::FileResult error;
  if (choice.All()) {
    error = held_->Refresh().Error;
  } else {
    filter = std::make_unique<kestrovan::StationFilterReads>(*reads_, choice.Chosen, *held_);
    chosen = std::make_unique<ChartCache>(ChartShapes());
    error = chosen->Load(*filter);
  }
  if (error) {
    // The order before stays, and so does the choice it was read by; the
    // whole archive's may have changed under it: the next look reads it.
    if (chosen_ != nullptr) chosen_->MarkChanged();
    TellFailure(error);
    return;
  }
  chosen_.reset();
  filter_ = std::move(filter);
  chosen_ = std::move(chosen);
  stations_ = choice;
  FollowShownFrame(shownId);
  // A frame the choice hides gives way to the shown frame received nearest
  // to it (the first, without a receive time).
  if (shownId && (movedTo_ < 1 || movedTo_ > FrameCount() ||
                  Order().IdAt(static_cast<std::uint64_t>(movedTo_ - 1)) != *shownId)) {
    const std::optional<int> nearest = shownTime ? FrameNearest(*shownTime) : std::nullopt;
    movedTo_ = nearest.value_or(1);
  }
  framePosition_ = 0;
  emit FramesReordered();
  emit Message(SummaryText());
}

void ArchiveDocument::TellFailure(const kestrovan::FileResult& error) {
  if (error) emit Message(DisplayText(error->Text()));
}

const kestrovan::FrameRecord& ArchiveDocument::Frame(int n) {
  if (n == framePosition_) return frame_;
  framePosition_ = n;
  frame_ = {};
  if (reads_ == nullptr || n < 1 || n > FrameCount()) return frame_;
  const auto read = reads_->FrameWithId(Order().IdAt(static_cast<std::uint64_t>(n - 1)));
  if (read.Value) {
    kestrovan::DecodeFrame(std::string(kestrovan::kFrameMarker) + read.Value->FrameHex, frame_);
  }
  TellFailure(read.Error);
  return frame_;
}

void ArchiveDocument::FollowShownFrame(std::optional<std::int64_t> id) {
  movedFrom_ = framePosition_;
  movedTo_ = framePosition_;
  if (!id) return;
  for (std::uint64_t position = 0; position < Order().Size(); ++position) {
    if (Order().IdAt(position) == *id) {
      movedTo_ = static_cast<int>(position) + 1;
      return;
    }
  }
}

int ArchiveDocument::NumberAfterReorder(int n) const {
  return n == movedFrom_ ? movedTo_ : n;
}

std::vector<kestrovan::ArchivedReception> ArchiveDocument::ReceptionsAt(std::uint64_t position) {
  // When they cannot be read, the frame still shows; only who received it
  // is not known now.
  return reads_->ReceptionsOf(Order().IdAt(position)).Value;
}

QString ArchiveDocument::ReceptionText(int n) {
  if (reads_ == nullptr || n < 1 || n > FrameCount()) return QString();
  const auto position = static_cast<std::uint64_t>(n - 1);
  QStringList stations;
  for (const auto& reception : ReceptionsAt(position)) {
    const QString name = StationName(reception);
    if (!stations.contains(name)) stations << name;
  }
  const std::optional<kestrovan::UtcSeconds> received = Order().ReceivedAt(position);
  return ReceptionTextOf(received ? UtcText(*received) : QString(), stations);
}

kestrovan::FrameReceipt ArchiveDocument::Receipt(int n) {
  if (reads_ == nullptr || n < 1 || n > FrameCount()) return {};
  const auto position = static_cast<std::uint64_t>(n - 1);
  return kestrovan::ReceiptOf(Order().ReceivedAt(position), ReceptionsAt(position));
}

ShownReceptions ArchiveDocument::Receptions() {
  ShownReceptions shown;
  if (reads_ == nullptr) return shown;
  kestrovan::ArchiveRead<kestrovan::Receptions> read = reads_->AllReceptions();
  if (!read) {
    // No passes rather than some: the table would miss frames.
    TellFailure(read.Error);
    return {};
  }
  shown.Receptions = std::move(read.Value);
  // Frames are known by id: where each stands in the archive order loaded.
  shown.NumberOf.assign(shown.Receptions.FrameCount, 0);
  for (std::uint64_t position = 0; position < Order().Size(); ++position) {
    const auto id = static_cast<std::size_t>(Order().IdAt(position));
    if (id < shown.NumberOf.size()) shown.NumberOf[id] = static_cast<int>(position) + 1;
  }
  return shown;
}

std::optional<int> ArchiveDocument::FrameNearest(kestrovan::UtcSeconds time) const {
  const auto position = Order().PositionNearest(time);
  if (!position) return std::nullopt;
  return static_cast<int>(*position) + 1;
}

std::shared_ptr<const ChartColumn> ArchiveDocument::ChartColumnOf(int channel) {
  if (reads_ == nullptr) return std::make_shared<ChartColumn>(NewChannelColumn(channel));
  auto read = Shown().ChannelColumn(View(), channel);
  TellFailure(read.Error);
  return std::move(read.Value);
}

std::shared_ptr<const ChartFrames> ArchiveDocument::ChartFramesOf() {
  if (reads_ == nullptr) return std::make_shared<ChartFrames>(NewChartFrames());
  auto read = Shown().FrameColumns(View());
  TellFailure(read.Error);
  return std::move(read.Value);
}

ChartInput ArchiveDocument::ChartInputFor(const std::vector<int>& channels) {
  ChartInput input;
  input.Frames = ChartFramesOf();
  for (int k : channels) input.Channels.push_back(ChartColumnOf(k));
  return input;
}

FrameIndex ArchiveDocument::Index() {
  FrameIndex index;
  index.Count = FrameCount();
  index.LargestFrameNumber = index.Count;
  index.BusTimeOf = [this](int n) {
    const double busTime = ChartFramesOf()->BusTimes[static_cast<std::size_t>(n - 1)];
    return static_cast<long long>(HasValue(busTime) ? busTime : 0);
  };
  index.NearestReceived = [this](std::int64_t utc) { return FrameNearest(utc); };
  AddReceiveTimeBounds(index);
  return index;
}

void ArchiveDocument::AddReceiveTimeBounds(FrameIndex& index) const {
  // The frames with a receive time come first, earliest first.
  if (Order().TimedCount() == 0) return;
  index.FirstReceived = Order().ReceivedAt(0);
  index.LastReceived = Order().ReceivedAt(Order().TimedCount() - 1);
}

QString ArchiveDocument::ExportFramesDialogTitle() const {
  return ExportFramesTitle();
}

QByteArray ArchiveDocument::FramesCsv(const ReadProgress& progress) {
  // The batch decoder's bytes for --csv FILE ARCHIVE.
  const FramesCsvRows rows = CsvRows();
  return ExportEveryFrame(
      rows.Header(), progress,
      [&rows](std::string& csv, std::uint64_t number, const kestrovan::FrameRecord& frame,
              const kestrovan::FrameReceipt& receipt) {
        rows.Append(csv, number, frame, receipt);
      });
}

QByteArray ArchiveDocument::ShownChannelsCsv(const std::vector<int>& channels,
                                             const ReadProgress& progress) {
  // A log's header: the receive time and stations stand after BusTime.
  return ExportEveryFrame(
      kestrovan::CsvOfChannels(kestrovan::DefaultChannels(), {}, {}, channels), progress,
      [&channels](std::string& csv, std::uint64_t number, const kestrovan::FrameRecord& frame,
                  const kestrovan::FrameReceipt& receipt) {
        AppendChannelsRow(csv, number, frame, receipt, channels);
      });
}

QByteArray ArchiveDocument::ExportEveryFrame(std::string csv, const ReadProgress& progress,
                                             const AppendRow& appendRow) {
  if (reads_ == nullptr) return QByteArray();
  // The progress lets events through: no look for new frames may reload or
  // reopen the archive while its frames are read.
  const bool looking = timer_.isActive();
  timer_.stop();
  bool stopped = false;
  const kestrovan::FileResult error = EachFrame(
      *reads_, path_, ShownFrames(),
      [&csv, &progress, &stopped, &appendRow](std::uint64_t number,
                                              const kestrovan::FrameRecord& frame,
                                              const kestrovan::FrameReceipt& receipt) {
        appendRow(csv, number, frame, receipt);
        if (progress && number % kFramesBetweenProgress == 0 && !stopped) {
          stopped = !progress(number);
        }
      },
      [&stopped] { return stopped; });
  if (looking) timer_.start();
  if (stopped) return QByteArray();
  if (error) {
    // Part of the archive is no CSV of it: nothing is written.
    emit Message(DisplayText(error->Text()));
    return QByteArray();
  }
  return QByteArray::fromStdString(csv);
}

void ArchiveDocument::JudgeFrames(kestrovan::FrameLevelsBuilder& levels) {
  if (reads_ == nullptr) return;
  // Read as the batch decoder's --violations reads the archive, so both
  // count the same episodes.
  const std::unique_ptr<kestrovan::FrameLineStream> stream = reads_->FrameLines(ShownFrames());
  LevelsOfFrames judge(levels);
  kestrovan::DecodeObserver* observers[] = {&judge};
  TellFailure(DecodeLines(*stream, path_, observers));
}

bool ArchiveDocument::JudgeFramesFrom(kestrovan::FrameLevelsBuilder& levels, int first) {
  if (reads_ == nullptr || first < 1) return false;
  // Only an append (LookForNewFrames' Change::Appended) keeps the frames
  // before `first` in their places; the frames after them are read by id,
  // through the same decode loop, without a pass over the ones before.
  std::vector<std::int64_t> ids;
  for (auto position = static_cast<std::uint64_t>(first - 1); position < Order().Size();
       ++position) {
    ids.push_back(Order().IdAt(position));
  }
  const std::unique_ptr<kestrovan::FrameLineStream> stream = reads_->FrameLinesOf(std::move(ids));
  LevelsOfFrames judge(levels);
  kestrovan::DecodeObserver* observers[] = {&judge};
  TellFailure(DecodeLines(*stream, path_, observers));
  return true;
}

QString ArchiveDocument::SummaryText() {
  if (reads_ == nullptr) return QString();
  const kestrovan::ArchiveRead<std::uint64_t> logs = reads_->LogCount();
  if (!logs) return DisplayText(logs.Error->Text());
  const QString summary = DisplayText(
      kestrovan::ArchiveSummaryText(path_, kestrovan::SummariseArchive(Order(), logs.Value)));
  if (stations_.All()) return summary;
  return summary + QStringLiteral("; ") + StationChoiceText(stations_.Chosen, stations_.Of);
}

void ArchiveDocument::OpenAfresh() {
  const kestrovan::BytePath path = path_;
  if (kestrovan::FileResult error = Load(path, stations_)) {
    emit Message(DisplayText(error->Text()));
    return;
  }
  emit FramesReordered();
  emit Message(SummaryText());
}

void ArchiveDocument::LookForNewFrames() {
  if (path_.Empty()) return;
  // Closed to be opened afresh (below), which failed: each look tries
  // again, once a second (a server that is away may take seconds to say so).
  if (reads_ == nullptr) {
    timer_.setInterval(kLookMilliseconds);
    OpenAfresh();
    return;
  }
  // A new archive copied over the old one is not a change the old file's
  // connection sees: it is opened afresh. One that is gone keeps what was read.
  if (const auto now = server_ ? std::nullopt : kestrovan::IdentityOf(path_);
      now && now != identity_) {
    OpenAfresh();
    return;
  }
  // SQLite's locks are the process's: when anything in the window opens and
  // closes the archive file by another handle (a file dialog reading what
  // kind of file it is does), the connection's lock is gone, the next
  // importer to finish takes the archive for unread and deletes its shared
  // index (PATH-shm), and the connection goes on reading the deleted one:
  // it sees no import again, nor does another connection of this process
  // while this one lives. A shared index that is not the one read is a sign
  // of that: the connection is closed before the archive is opened afresh.
  if (!server_ && kestrovan::IdentityOf(SharedIndexPath(path_)) != sharedIndex_) {
    Disconnect();
    OpenAfresh();
    return;
  }
  using Change = kestrovan::ArchiveOrder::Change;
  // The frame last asked for (the one shown), by its id: frames put before
  // it move it to another number.
  const std::optional<std::int64_t> shownId =
      framePosition_ >= 1 && framePosition_ <= FrameCount()
          ? std::optional<std::int64_t>(
                Order().IdAt(static_cast<std::uint64_t>(framePosition_ - 1)))
          : std::nullopt;
  const kestrovan::ArchiveRead<Change> look = Shown().Refresh(View());
  // A server that did not answer (its connection broke and could not be
  // made again) is asked once a second, not four times.
  if (server_) timer_.setInterval(look ? kServerLookMilliseconds : kLookMilliseconds);
  if (!look) {
    // Busy (another program finishing its import): the next look tries
    // again, and meanwhile there is nothing to tell.
    if (!look.Busy) TellFailure(look.Error);
    return;
  }
  switch (look.Value) {
    case Change::None:
      return;
    case Change::Appended:
      emit FramesAppended();
      emit Message(SummaryText());
      return;
    case Change::Reordered:
      FollowShownFrame(shownId);
      framePosition_ = 0;
      emit FramesReordered();
      emit Message(SummaryText());
      return;
  }
}

}  // namespace kestrovan::ui
