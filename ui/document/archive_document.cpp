#include "ui/document/archive_document.h"

#include <QStringList>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <utility>

#include "archive/archive_log_stream.h"
#include "archive/archive_summary.h"
#include "archive/pass_receptions.h"
#include "archive/receive_time.h"
#include "archive/sqlite_database.h"
#include "decoder/channels.h"
#include "report/csv.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

namespace {

// Another program's new frames are seen within about a second.
constexpr int kLookMilliseconds = 1000;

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

// Every frame of `archive` in archive order with its receipt, read as the
// batch decoder reads an archive given as a log (the same lines through the
// same decode loop), so the exports hold the same frames and cells as its
// outputs. Says why the archive could not be read to its end.
kestrovan::FileResult EachFrame(kestrovan::MissionArchive& archive, const kestrovan::BytePath& path,
                                FrameRow row) {
  kestrovan::ArchiveLogStream stream(archive, {},
                                     kestrovan::ArchiveLogStream::Receipts::WithReceipts);
  kestrovan::FrameReceipts receipts(stream);
  std::istream lines(&stream);
  kestrovan::LogInput log;
  log.Adopt(lines, path);
  FrameRows rows(receipts, std::move(row));
  // The receipts first: the rows read the current one.
  kestrovan::DecodeObserver* observers[] = {&receipts, &rows};
  kestrovan::DecodeLog(log, observers);
  if (!stream.Failure().empty()) return kestrovan::FileError{path, stream.Failure()};
  return std::nullopt;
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

ArchiveDocument::ArchiveDocument(QObject* parent) : ShownDocument(parent) {
  timer_.setInterval(kLookMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ArchiveDocument::LookForNewFrames);
}

ArchiveDocument::~ArchiveDocument() = default;

kestrovan::FileResult ArchiveDocument::Open(const kestrovan::BytePath& path) {
  if (kestrovan::FileResult error = Load(path)) return error;
  // An archive has no report whose problem could stand in front.
  emit ProblemChanged(QString());
  emit Message(SummaryText());
  emit FramesReset();
  return std::nullopt;
}

kestrovan::FileResult ArchiveDocument::Load(const kestrovan::BytePath& path) {
  auto archive = std::make_unique<kestrovan::MissionArchive>();
  if (kestrovan::FileResult error =
          archive->Open(path, kestrovan::MissionArchive::Access::ReadOnly)) {
    return error;
  }
  kestrovan::ArchiveOrder order;
  try {
    order.Load(*archive);
    archive->Changed();  // what was read so far is seen
  } catch (const kestrovan::SqliteError& error) {
    return kestrovan::FileError{path, error.what()};
  }
  archive_ = std::move(archive);
  order_ = std::move(order);
  path_ = path;
  identity_ = kestrovan::IdentityOf(path);
  sharedIndex_ = kestrovan::IdentityOf(SharedIndexPath(path));
  DropColumns();
  // Another archive: no frame of the last one is followed to a new number.
  movedFrom_ = 0;
  movedTo_ = 0;
  timer_.start();
  return std::nullopt;
}

void ArchiveDocument::Close() {
  timer_.stop();
  archive_.reset();
  order_ = {};
  path_ = {};
  identity_.reset();
  sharedIndex_.reset();
  DropColumns();
}

void ArchiveDocument::DropColumns() {
  framePosition_ = 0;
  channels_.clear();
  frames_.reset();
}

const kestrovan::FrameRecord& ArchiveDocument::Frame(int n) {
  if (n == framePosition_) return frame_;
  framePosition_ = n;
  frame_ = {};
  if (archive_ == nullptr || n < 1 || n > FrameCount()) return frame_;
  try {
    if (const auto frame = order_.FrameAt(*archive_, static_cast<std::uint64_t>(n - 1))) {
      kestrovan::DecodeFrame(std::string(kestrovan::kFrameMarker) + frame->FrameHex, frame_);
    }
  } catch (const kestrovan::SqliteError& error) {
    emit Message(DisplayText(path_.Bytes()) + QStringLiteral(": ") +
                 QString::fromUtf8(error.what()));
  }
  return frame_;
}

void ArchiveDocument::FollowShownFrame(std::optional<std::int64_t> id) {
  movedFrom_ = framePosition_;
  movedTo_ = framePosition_;
  if (!id) return;
  for (std::uint64_t position = 0; position < order_.Size(); ++position) {
    if (order_.IdAt(position) == *id) {
      movedTo_ = static_cast<int>(position) + 1;
      return;
    }
  }
}

int ArchiveDocument::NumberAfterReorder(int n) const {
  return n == movedFrom_ ? movedTo_ : n;
}

QString ArchiveDocument::ReceptionText(int n) {
  if (archive_ == nullptr || n < 1 || n > FrameCount()) return QString();
  const auto position = static_cast<std::uint64_t>(n - 1);
  QStringList stations;
  try {
    for (const auto& reception : order_.ReceptionsAt(*archive_, position)) {
      const QString name = StationName(reception);
      if (!stations.contains(name)) stations << name;
    }
  } catch (const kestrovan::SqliteError&) {
    // The frame's text still shows; only who received it is not known now.
  }
  const std::optional<kestrovan::UtcSeconds> received = order_.ReceivedAt(position);
  return ReceptionTextOf(received ? UtcText(*received) : QString(), stations);
}

kestrovan::FrameReceipt ArchiveDocument::Receipt(int n) {
  if (archive_ == nullptr || n < 1 || n > FrameCount()) return {};
  const auto position = static_cast<std::uint64_t>(n - 1);
  std::vector<kestrovan::ArchivedReception> receptions;
  try {
    receptions = order_.ReceptionsAt(*archive_, position);
  } catch (const kestrovan::SqliteError&) {
    // Only who received it is not known now.
  }
  return kestrovan::ReceiptOf(order_.ReceivedAt(position), receptions);
}

ShownReceptions ArchiveDocument::Receptions() {
  ShownReceptions shown;
  if (archive_ == nullptr) return shown;
  try {
    shown.Receptions = kestrovan::ReadReceptions(*archive_, kestrovan::TimeRange{});
  } catch (const kestrovan::SqliteError& error) {
    // No passes rather than some: the table would miss frames.
    emit Message(DisplayText(path_.Bytes()) + QStringLiteral(": ") +
                 QString::fromUtf8(error.what()));
    return {};
  }
  // Frames are known by id: where each stands in the archive order loaded.
  shown.NumberOf.assign(shown.Receptions.FrameCount, 0);
  for (std::uint64_t position = 0; position < order_.Size(); ++position) {
    const auto id = static_cast<std::size_t>(order_.IdAt(position));
    if (id < shown.NumberOf.size()) shown.NumberOf[id] = static_cast<int>(position) + 1;
  }
  return shown;
}

std::optional<int> ArchiveDocument::FrameNearest(kestrovan::UtcSeconds time) const {
  const auto position = order_.PositionNearest(time);
  if (!position) return std::nullopt;
  return static_cast<int>(*position) + 1;
}

std::shared_ptr<const ChartColumn> ArchiveDocument::ChartColumnOf(int channel) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) {
    const kestrovan::ChannelInfo& info =
        kestrovan::DefaultChannels()[static_cast<std::size_t>(channel)];
    auto column = std::make_shared<ChartColumn>();
    column->Channel = channel;
    column->Name = QString::fromLatin1(kestrovan::TrimmedName(info));
    column->Unit = QString::fromLatin1(info.Unit);
    if (archive_ != nullptr) {
      try {
        column->Values = ColumnOf(archive_->ChannelColumn(channel, 0, order_.Size()));
      } catch (const kestrovan::SqliteError& error) {
        emit Message(DisplayText(path_.Bytes()) + QStringLiteral(": ") +
                     QString::fromUtf8(error.what()));
      }
    }
    column->Values.resize(order_.Size(), kNoValue);
    found = channels_.emplace(channel, std::move(column)).first;
  }
  return found->second;
}

std::shared_ptr<const ChartFrames> ArchiveDocument::ChartFramesOf() {
  if (frames_ == nullptr) {
    auto frames = std::make_shared<ChartFrames>();
    frames->Labels = FrameLabels::Numbers;
    frames->ReceiveTimes = ColumnOf(order_.ReceiveSeconds(0, order_.Size()));
    if (archive_ != nullptr) {
      try {
        frames->BusTimes = ColumnOf(archive_->BusTimeColumn(0, order_.Size()));
      } catch (const kestrovan::SqliteError&) {
      }
    }
    frames->BusTimes.resize(order_.Size(), kNoValue);
    frames->ReceiveTimes.resize(order_.Size(), kNoValue);
    frames_ = std::move(frames);
  }
  return frames_;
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
  return index;
}

QString ArchiveDocument::ExportFramesDialogTitle() const {
  return ExportFramesTitle();
}

QByteArray ArchiveDocument::FramesCsv() {
  if (archive_ == nullptr) return QByteArray();
  // The batch decoder's bytes for --csv FILE ARCHIVE.
  std::string csv = kestrovan::CsvHeader(kestrovan::DefaultChannels());
  const kestrovan::FileResult error =
      EachFrame(*archive_, path_,
                [&csv](std::uint64_t number, const kestrovan::FrameRecord& frame,
                       const kestrovan::FrameReceipt& receipt) {
                  kestrovan::AppendCsvRow(csv, number, frame, receipt);
                });
  if (error) {
    // Part of the archive is no CSV of it: nothing is written.
    emit Message(DisplayText(error->Text()));
    return QByteArray();
  }
  return QByteArray::fromStdString(csv);
}

QByteArray ArchiveDocument::ShownChannelsCsv(const std::vector<int>& channels) {
  if (archive_ == nullptr) return QByteArray();
  // A log's header: the receive time and stations stand after BusTime.
  std::string csv = kestrovan::CsvOfChannels(kestrovan::DefaultChannels(), {}, {}, channels);
  const kestrovan::FileResult error =
      EachFrame(*archive_, path_,
                [&csv, &channels](std::uint64_t number, const kestrovan::FrameRecord& frame,
                                  const kestrovan::FrameReceipt& receipt) {
                  AppendChannelsRow(csv, number, frame, receipt, channels);
                });
  if (error) {
    emit Message(DisplayText(error->Text()));
    return QByteArray();
  }
  return QByteArray::fromStdString(csv);
}

QString ArchiveDocument::SummaryText() {
  if (archive_ == nullptr) return QString();
  try {
    return DisplayText(
        kestrovan::ArchiveSummaryText(path_, kestrovan::SummariseArchive(*archive_, order_)));
  } catch (const kestrovan::SqliteError& error) {
    return DisplayText(path_.Bytes()) + QStringLiteral(": ") + QString::fromUtf8(error.what());
  }
}

void ArchiveDocument::LookForNewFrames() {
  if (archive_ == nullptr) return;
  // A new archive copied over the old one is not a change the old file's
  // connection sees: it is opened afresh. One that is gone keeps what was read.
  if (const auto now = kestrovan::IdentityOf(path_); now && now != identity_) {
    const kestrovan::BytePath path = path_;
    if (!Load(path)) {
      emit FramesReordered();
      emit Message(SummaryText());
    }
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
  if (kestrovan::IdentityOf(SharedIndexPath(path_)) != sharedIndex_) {
    const kestrovan::BytePath path = path_;
    archive_.reset();
    if (kestrovan::FileResult error = Load(path)) {
      emit Message(DisplayText(error->Text()));
      return;
    }
    emit FramesReordered();
    emit Message(SummaryText());
    return;
  }
  using Change = kestrovan::ArchiveOrder::Change;
  const std::uint64_t before = order_.Size();
  // The frame last asked for (the one shown), by its id: frames put before
  // it move it to another number.
  const std::optional<std::int64_t> shownId =
      framePosition_ >= 1 && framePosition_ <= FrameCount()
          ? std::optional<std::int64_t>(order_.IdAt(static_cast<std::uint64_t>(framePosition_ - 1)))
          : std::nullopt;
  Change change = Change::None;
  try {
    if (!archive_->Changed()) return;
    change = order_.Load(*archive_);
  } catch (const kestrovan::SqliteError& error) {
    // Busy or being written: the next look tries again.
    emit Message(DisplayText(path_.Bytes()) + QStringLiteral(": ") +
                 QString::fromUtf8(error.what()));
    return;
  }
  switch (change) {
    case Change::None:
      return;
    case Change::Appended: {
      // Only the new frames are read, for the columns already held.
      const std::uint64_t added = order_.Size() - before;
      // New columns: whoever holds the old ones keeps them whole.
      try {
        for (auto& [channel, column] : channels_) {
          auto grown = std::make_shared<ChartColumn>(*column);
          const std::vector<double> values =
              ColumnOf(order_.ChannelValues(*archive_, channel, before, added));
          grown->Values.insert(grown->Values.end(), values.begin(), values.end());
          grown->Values.resize(order_.Size(), kNoValue);
          column = std::move(grown);
        }
        if (frames_ != nullptr) {
          auto grown = std::make_shared<ChartFrames>(*frames_);
          const std::vector<double> busTimes = ColumnOf(order_.BusTimes(*archive_, before, added));
          grown->BusTimes.insert(grown->BusTimes.end(), busTimes.begin(), busTimes.end());
          grown->BusTimes.resize(order_.Size(), kNoValue);
          const std::vector<double> times = ColumnOf(order_.ReceiveSeconds(before, added));
          grown->ReceiveTimes.insert(grown->ReceiveTimes.end(), times.begin(), times.end());
          grown->ReceiveTimes.resize(order_.Size(), kNoValue);
          frames_ = std::move(grown);
        }
      } catch (const kestrovan::SqliteError&) {
        DropColumns();
      }
      emit FramesAppended();
      emit Message(SummaryText());
      return;
    }
    case Change::Reordered:
      FollowShownFrame(shownId);
      DropColumns();
      emit FramesReordered();
      emit Message(SummaryText());
      return;
  }
}

}  // namespace kestrovan::ui
