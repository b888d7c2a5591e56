#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "archive/archive_order.h"
#include "archive/frame_receipts.h"
#include "archive/mission_archive.h"
#include "decoder/decoder.h"
#include "decoder/log_follower.h"
#include "ui/chart/chart_source.h"

namespace kestrovan::ui {

// An open mission archive, the window's other document: every frame of
// every pass of every station, in archive order, read as the window needs
// it (the frame shown, the plotted channels' columns), never all at once.
// The archive is opened read-only and never changed. While it is open, the
// window sees the frames another program adds within about a second.
class ArchiveDocument final : public QObject {
  Q_OBJECT
 public:
  explicit ArchiveDocument(QObject* parent = nullptr);
  ~ArchiveDocument() override;

  // Opens `path` as an archive. Says why it cannot ("PATH: reason") and then
  // changes nothing.
  kestrovan::FileResult Open(const kestrovan::BytePath& path);
  // Forgets the archive (a log is opened instead).
  void Close();
  bool IsOpen() const { return archive_ != nullptr; }
  const kestrovan::BytePath& Path() const { return path_; }

  // Frames 1..FrameCount in archive order.
  int FrameCount() const { return static_cast<int>(order_.Size()); }
  // Frame n decoded (1-based), as a log's frame would be.
  const kestrovan::FrameRecord& Frame(int n);
  // "Received 2026-12-01 10:14:05 UTC by DK0KSV, OE3XYZ" (or "Received by
  // ...", without a receive time).
  QString ReceptionText(int n);
  // Frame n's receive time and stations, as the CSV writes them.
  kestrovan::FrameReceipt Receipt(int n);

  // The position (1-based) of the frame received nearest to `time`.
  std::optional<int> FrameNearest(kestrovan::UtcSeconds time) const;
  bool HasReceiveTimes() const { return order_.TimedCount() > 0; }

  // What the chart draws, of frames 1..FrameCount: one channel's values, and
  // the frames' receive times (seconds since 1970 UTC) and BusTimes; NaN
  // where a frame has none. Read once and kept until the archive changes;
  // frames added at the end make new columns, and whoever holds the old ones
  // keeps them as they were.
  std::shared_ptr<const ChartColumn> ChartColumnOf(int channel);
  std::shared_ptr<const ChartFrames> ChartFramesOf();
  // Channels 0..kChannelCount-1 of the table, for the chart.
  ChartInput ChartInputFor(const std::vector<int>& channels);

  // "mission.sqlite: N frames from M logs, first received ..., last received ...".
  QString SummaryText();

  // One look for frames another program added (the timer calls it).
  void LookForNewFrames();

 signals:
  // Another program changed the archive's order (frames put before others),
  // or put another archive in its place.
  void FramesReordered();
  // Another program added frames after the last ones.
  void FramesAppended();
  void Message(const QString& text);

 private:
  void DropColumns();

  kestrovan::BytePath path_;
  // The file opened: another file put in its place is opened afresh.
  std::optional<kestrovan::FileIdentity> identity_;
  std::unique_ptr<kestrovan::MissionArchive> archive_;
  kestrovan::ArchiveOrder order_;
  kestrovan::FrameRecord frame_;
  int framePosition_ = 0;  // the position frame_ holds; 0: none
  std::map<int, std::shared_ptr<const ChartColumn>> channels_;
  std::shared_ptr<const ChartFrames> frames_;
  QTimer timer_;
};

}  // namespace kestrovan::ui
