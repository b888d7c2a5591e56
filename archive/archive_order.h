#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/mission_archive.h"
#include "decoder/receive_time.h"

namespace kestrovan {

// The archive order of an open archive, held as each frame's id and receive
// time (16 bytes a frame, 16 MB for a million), so that the frame at any
// position, the position of a receive time and the receive-time column come
// at once. SQL's OFFSET would step over every row before the position: tens
// of milliseconds deep into a million-frame archive, at every step.
class ArchiveOrder {
 public:
  // What a Load found against the order loaded before.
  enum class Change {
    None,       // the same frames in the same places
    Appended,   // new frames after all the ones before, which kept their
                // places and times: a station following its pass
    Reordered,  // anything else (frames put before others, or a frame given an
                // earlier receive time by another station's reception)
  };

  // Reads the order afresh: one pass over the index that serves it (about
  // 0.2 s for a million frames), as one snapshot even while another program
  // imports. Throws SqliteError.
  Change Load(MissionArchive& archive);
  // The same from the order another source read: every frame's id in
  // archive order, and the receive times of the first ones, which have one.
  Change Adopt(std::vector<std::int64_t> ids, std::vector<UtcSeconds> times);

  std::uint64_t Size() const { return ids_.size(); }
  std::int64_t IdAt(std::uint64_t position) const { return ids_.at(position); }
  // Frames with a receive time come first, in that order.
  std::uint64_t TimedCount() const { return times_.size(); }
  std::optional<UtcSeconds> ReceivedAt(std::uint64_t position) const;

  // The position of the frame received nearest to `time` (the earlier of two
  // equally near); nothing when no frame has a receive time.
  std::optional<std::uint64_t> PositionNearest(UtcSeconds time) const;

  // Receive times of frames first..first+count-1 (cut at the end) in seconds
  // since 1970-01-01 UTC, for a chart's time axis; empty for frames
  // without one.
  std::vector<std::optional<double>> ReceiveSeconds(std::uint64_t first, std::uint64_t count) const;

  // One channel's values (or BusTime's) of the frames first..first+count-1,
  // each read by its id: for a few frames anywhere, such as those a Load
  // found Appended. A whole column is faster from MissionArchive.
  std::vector<std::optional<double>> ChannelValues(MissionArchive& archive, int channel,
                                                   std::uint64_t first, std::uint64_t count) const;
  std::vector<std::optional<double>> BusTimes(MissionArchive& archive, std::uint64_t first,
                                              std::uint64_t count) const;

  // The frame at a position and the stations that received it; nothing when
  // another program removed it since Load.
  std::optional<ArchivedFrame> FrameAt(MissionArchive& archive, std::uint64_t position) const;
  std::vector<ArchivedReception> ReceptionsAt(MissionArchive& archive,
                                              std::uint64_t position) const;

 private:
  std::vector<std::optional<double>> Values(MissionArchive& archive, const std::string& column,
                                            std::uint64_t first, std::uint64_t count) const;

  std::vector<std::int64_t> ids_;
  std::vector<UtcSeconds> times_;  // of the first TimedCount() frames
};

}  // namespace kestrovan
