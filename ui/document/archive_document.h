#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "archive/archive_order.h"
#include "archive/archive_reads.h"
#include "archive/column_cache.h"
#include "archive/frame_receipts.h"
#include "archive/held_archive.h"
#include "archive/station_filter_reads.h"
#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "ui/chart/chart_source.h"
#include "ui/document/shown_document.h"

namespace kestrovan::ui {

// An open mission archive, the window's other document: every frame of
// every pass of every station, in archive order, read as the window needs
// it (the frame shown, the plotted channels' columns), never all at once.
// The archive is opened read-only and never changed. While it is open, the
// window sees the frames another program adds within about a second.
class ArchiveDocument final : public ShownDocument {
  Q_OBJECT
 public:
  explicit ArchiveDocument(QObject* parent = nullptr);
  ~ArchiveDocument() override;

  // Opens `path` as an archive (a file, or a postgresql:// URL of a server
  // archive), then says so (ProblemChanged, Message with
  // the summary, FramesReset). Says why it cannot ("PATH: reason") and then
  // changes nothing.
  kestrovan::FileResult Open(const kestrovan::BytePath& path);
  // Forgets the archive (a log is opened instead).
  void Close();
  bool IsOpen() const { return reads_ != nullptr; }
  const kestrovan::BytePath& Path() const override { return path_; }

  // Frames 1..FrameCount in archive order.
  int FrameCount() const override { return static_cast<int>(Order().Size()); }
  int LargestFrameNumber() const override { return FrameCount(); }
  bool FrameNumbersMayBeLong() const override { return true; }
  // Frame n decoded (1-based), as a log's frame would be.
  const kestrovan::FrameRecord& Frame(int n) override;
  // "Received 2026-12-01 10:14:05 UTC by DK0KSV, OE3XYZ" (or "Received by
  // ...", without a receive time).
  QString ReceptionText(int n) override;
  // Frame n's receive time and stations, as the CSV writes them.
  kestrovan::FrameReceipt Receipt(int n) override;
  // Every reception the archive holds, each frame by its id.
  ShownReceptions Receptions() override;
  bool ChoosesStations() const override { return true; }
  // Kept when the archive is opened afresh under its name; another archive
  // shows every frame.
  void ShowStations(const StationChoice& choice) override;
  StationChoice ShownStations() const override { return stations_; }
  int NumberAfterReorder(int n) const override;
  FrameIndex Index() override;
  ChartInput ChartInputFor(const std::vector<int>& channels) override;
  bool ExportsFrames() const override { return true; }
  QString ExportFramesDialogTitle() const override;
  // Every frame, in archive order: the batch decoder's --csv FILE ARCHIVE,
  // and the shown channels with each frame's receive time and stations.
  // Empty, with a Message, when the archive cannot be read to its end.
  QByteArray FramesCsv(const ReadProgress& progress) override;
  QByteArray ShownChannelsCsv(const std::vector<int>& channels,
                              const ReadProgress& progress) override;

  // The position (1-based) of the frame received nearest to `time`.
  std::optional<int> FrameNearest(kestrovan::UtcSeconds time) const;
  bool HasReceiveTimes() const { return Order().TimedCount() > 0; }

  // What the chart draws, of frames 1..FrameCount: one channel's values, and
  // the frames' receive times (seconds since 1970 UTC) and BusTimes; NaN
  // where a frame has none. Read once and kept until the archive changes;
  // frames added at the end make new columns, and whoever holds the old ones
  // keeps them as they were. A column that could not be read has no values
  // (a Message says why) and is read again when next asked.
  std::shared_ptr<const ChartColumn> ChartColumnOf(int channel);
  std::shared_ptr<const ChartFrames> ChartFramesOf();

  // "mission.sqlite: N frames from M logs, first received ..., last received ...".
  QString SummaryText();

  // One look for frames another program added (the timer calls it).
  void LookForNewFrames();

  // Besides ShownDocument's signals: FramesReordered when another program
  // changed the archive's order (frames put before others) or put another
  // archive in its place, FramesAppended when it added frames after the last
  // ones.

 private:
  using AppendRow = std::function<void(std::string& csv, std::uint64_t number,
                                       const kestrovan::FrameRecord& frame,
                                       const kestrovan::FrameReceipt& receipt)>;
  // Every shown frame's row appended to `csv` after its header; empty when
  // `progress` stopped it or the archive could not be read to its end.
  QByteArray ExportEveryFrame(std::string csv, const ReadProgress& progress,
                              const AppendRow& appendRow);
  // Go to Frame's bounds of the frames' receive times.
  void AddReceiveTimeBounds(FrameIndex& index) const;
  // Open without a word, showing the frames `stations` chose.
  kestrovan::FileResult Load(const kestrovan::BytePath& path, const StationChoice& stations);
  using ChartCache = kestrovan::ColumnCache<ChartColumn, ChartFrames>;
  using HeldChart = kestrovan::HeldColumns<ChartColumn, ChartFrames>;

  // What the view reads: the archive, or the chosen stations' part of it.
  kestrovan::ArchiveReads& View();
  // The order and columns shown: the whole archive's, or the chosen
  // stations' part of them.
  ChartCache& Shown() { return chosen_ != nullptr ? *chosen_ : *whole_; }
  const ChartCache& Shown() const { return chosen_ != nullptr ? *chosen_ : *whole_; }
  // Lets go of the archive's connection, keeping what was read of it.
  void Disconnect();
  // The frames the exports read: all, or the chosen stations'.
  const kestrovan::FrameIdSet* ShownFrames() const;
  // Opens the archive again (another file under its name, or a connection
  // gone stale) and says so, or says why it cannot.
  void OpenAfresh();
  const kestrovan::ArchiveOrder& Order() const { return Shown().Order(); }
  // The receptions of the frame at `position`; none when they cannot be read.
  std::vector<kestrovan::ArchivedReception> ReceptionsAt(std::uint64_t position);
  void TellFailure(const kestrovan::FileResult& error);
  void JudgeFrames(kestrovan::FrameLevelsBuilder& levels) override;
  bool JudgeFramesFrom(kestrovan::FrameLevelsBuilder& levels, int first) override;
  // Where the frame with `id` stands after a reorder (see NumberAfterReorder).
  void FollowShownFrame(std::optional<std::int64_t> id);

  kestrovan::BytePath path_;
  // The file opened: another file put in its place is opened afresh.
  std::optional<kestrovan::FileIdentity> identity_;
  // Its shared index (PATH-shm) as the connection opened it.
  std::optional<kestrovan::FileIdentity> sharedIndex_;
  std::unique_ptr<kestrovan::ArchiveReads> reads_;
  bool server_ = false;  // an archive on a PostgreSQL server
  // The whole archive's order and the columns the chart has asked for, kept
  // while stations are chosen too: another choice picks from them rather
  // than reading the archive again.
  std::unique_ptr<ChartCache> whole_;
  std::unique_ptr<HeldChart> held_;  // whole_ over reads_, lent to the filter
  // The stations chosen, and over reads_ the part of the archive they
  // received with its order and columns (both null: every frame).
  StationChoice stations_;
  std::unique_ptr<kestrovan::StationFilterReads> filter_;
  std::unique_ptr<ChartCache> chosen_;
  kestrovan::FrameRecord frame_;
  int framePosition_ = 0;  // the position frame_ holds; 0: none
  // The last frame asked for, before and after the last reorder.
  int movedFrom_ = 0;
  int movedTo_ = 0;
  QTimer timer_;
};

}  // namespace kestrovan::ui
