#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_order.h"
#include "archive/archive_types.h"
#include "archive/frame_id_set.h"
#include "archive/frame_line_stream.h"
#include "archive/pass_receptions.h"
#include "decoder/file_path.h"

namespace kestrovan {

// One read's answer: its value, or why there is none ("PATH: reason").
template <class T>
struct ArchiveRead {
  T Value{};
  FileResult Error;
  // Another program held the archive just then: the same read may work a
  // moment later.
  bool Busy = false;

  explicit operator bool() const { return !Error; }
};

// The number columns a view of the archive reads: a channel (its index in
// the channel table) or, with this key, BusTime.
inline constexpr int kBusTimeColumn = -1;

// The reads a view of an archive needs (the window's, through ColumnCache),
// whatever keeps the archive: this program's SQLite file (ArchiveFileReads),
// or another store that can answer the same. None throws: each says why it
// failed.
class ArchiveReads {
 public:
  virtual ~ArchiveReads() = default;

  // The archive as the user named it, for messages.
  virtual const BytePath& Path() const = 0;

  // Whether another program changed the archive since the last time asked.
  virtual ArchiveRead<bool> Changed() = 0;
  // The archive order read afresh into `order`, and how it changed.
  virtual ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) = 0;
  // A number column (a channel, or kBusTimeColumn) of the first `count`
  // frames in archive order; NaN where a frame has none.
  virtual ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) = 0;
  // The same column's values of the frames with these ids, in that order.
  virtual ArchiveRead<std::vector<double>> ValuesOf(int column,
                                                    std::span<const std::int64_t> ids) = 0;
  // One frame, or nothing when it is gone.
  virtual ArchiveRead<std::optional<ArchivedFrame>> FrameWithId(std::int64_t id) = 0;
  // The logs (stations) that received a frame, earliest first.
  virtual ArchiveRead<std::vector<ArchivedReception>> ReceptionsOf(std::int64_t id) = 0;
  virtual ArchiveRead<std::uint64_t> LogCount() = 0;
  // Every reception of the archive, for its passes (frames known by id).
  virtual ArchiveRead<Receptions> AllReceptions() = 0;
  // Every frame in archive order as a log's lines, with each frame's
  // receipt, as the batch decoder reads this archive given as a log (one
  // snapshot; the reads wait while the stream lives). Its Failure() says
  // why it ended early. With `only` (which must outlive the stream), the
  // frames it holds alone.
  virtual std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet* only) = 0;
  // The frames with these ids, in that order, as FrameLines gives their
  // lines (without receipts), each found by its id: the frames a Load found
  // Appended, read without the ones before them. A frame that is gone ends
  // the stream with a Failure. One FrameWithId a frame unless the store
  // fetches them its own way.
  virtual std::unique_ptr<FrameLineStream> FrameLinesOf(std::vector<std::int64_t> ids);
  // The ids of the frames that at least one of `stations` received ("" is
  // a station nobody named), ascending. From AllReceptions unless the store
  // can answer it faster.
  virtual ArchiveRead<std::vector<std::int64_t>> FramesReceivedBy(
      const std::vector<std::string>& stations) {
    ArchiveRead<std::vector<std::int64_t>> answer;
    ArchiveRead<Receptions> all = AllReceptions();
    answer.Error = std::move(all.Error);
    answer.Busy = all.Busy;
    if (answer.Error) return answer;
    std::vector<bool> chosen(all.Value.Stations.size(), false);
    for (std::size_t s = 0; s < chosen.size(); ++s) {
      chosen[s] =
          std::find(stations.begin(), stations.end(), all.Value.Stations[s]) != stations.end();
    }
    for (const Reception& reception : all.Value.List) {
      if (chosen[reception.Station]) answer.Value.push_back(reception.Frame);
    }
    std::sort(answer.Value.begin(), answer.Value.end());
    answer.Value.erase(std::unique(answer.Value.begin(), answer.Value.end()), answer.Value.end());
    return answer;
  }
};

}  // namespace kestrovan
