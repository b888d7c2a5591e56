#include "ui/document/archive_document.h"

#include <QStringList>
#include <utility>

#include "archive/archive_summary.h"
#include "archive/receive_time.h"
#include "archive/sqlite_database.h"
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

}  // namespace

ArchiveDocument::ArchiveDocument(QObject* parent) : QObject(parent) {
  timer_.setInterval(kLookMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &ArchiveDocument::LookForNewFrames);
}

ArchiveDocument::~ArchiveDocument() = default;

kestrovan::FileResult ArchiveDocument::Open(const kestrovan::BytePath& path) {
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
  DropColumns();
  timer_.start();
  return std::nullopt;
}

void ArchiveDocument::Close() {
  timer_.stop();
  archive_.reset();
  order_ = {};
  path_ = {};
  identity_.reset();
  DropColumns();
}

void ArchiveDocument::DropColumns() {
  framePosition_ = 0;
  channels_.clear();
  receiveTimes_.reset();
  busTimes_.reset();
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
  // "2026-12-01T10:14:05Z" as the window writes times: "2026-12-01 10:14:05".
  QString time = received ? QString::fromStdString(kestrovan::FormatUtc(*received)) : QString();
  time.replace(QLatin1Char('T'), QLatin1Char(' ')).remove(QLatin1Char('Z'));
  return ReceptionTextOf(time, stations);
}

std::optional<int> ArchiveDocument::FrameNearest(kestrovan::UtcSeconds time) const {
  const auto position = order_.PositionNearest(time);
  if (!position) return std::nullopt;
  return static_cast<int>(*position) + 1;
}

const std::vector<std::optional<double>>& ArchiveDocument::ChannelColumn(int channel) {
  auto found = channels_.find(channel);
  if (found == channels_.end()) {
    std::vector<std::optional<double>> column;
    if (archive_ != nullptr) {
      try {
        column = archive_->ChannelColumn(channel, 0, order_.Size());
      } catch (const kestrovan::SqliteError& error) {
        emit Message(DisplayText(path_.Bytes()) + QStringLiteral(": ") +
                     QString::fromUtf8(error.what()));
      }
    }
    column.resize(order_.Size());
    found = channels_.emplace(channel, std::move(column)).first;
  }
  return found->second;
}

const std::vector<std::optional<double>>& ArchiveDocument::ReceiveTimes() {
  if (!receiveTimes_) receiveTimes_ = order_.ReceiveSeconds(0, order_.Size());
  return *receiveTimes_;
}

const std::vector<std::optional<double>>& ArchiveDocument::BusTimes() {
  if (!busTimes_) {
    std::vector<std::optional<double>> column;
    if (archive_ != nullptr) {
      try {
        column = archive_->BusTimeColumn(0, order_.Size());
      } catch (const kestrovan::SqliteError&) {
      }
    }
    column.resize(order_.Size());
    busTimes_ = std::move(column);
  }
  return *busTimes_;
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
    if (!Open(path)) {
      emit FramesReordered();
      emit Message(SummaryText());
    }
    return;
  }
  using Change = kestrovan::ArchiveOrder::Change;
  const std::uint64_t before = order_.Size();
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
      try {
        for (auto& [channel, column] : channels_) {
          const auto values = order_.ChannelValues(*archive_, channel, before, added);
          column.insert(column.end(), values.begin(), values.end());
          column.resize(order_.Size());
        }
        if (busTimes_) {
          const auto values = order_.BusTimes(*archive_, before, added);
          busTimes_->insert(busTimes_->end(), values.begin(), values.end());
          busTimes_->resize(order_.Size());
        }
      } catch (const kestrovan::SqliteError&) {
        DropColumns();
      }
      if (receiveTimes_) {
        const auto times = order_.ReceiveSeconds(before, added);
        receiveTimes_->insert(receiveTimes_->end(), times.begin(), times.end());
      }
      emit FramesAppended();
      emit Message(SummaryText());
      return;
    }
    case Change::Reordered:
      DropColumns();
      emit FramesReordered();
      emit Message(SummaryText());
      return;
  }
}

}  // namespace kestrovan::ui
