/*
 * Keeps an archive's frame ids in archive order, with their receive times, so that a position in
 * that order leads to a frame row, a time or a column value. Load reads both from the archive's
 * ordered index. Adopt swaps them in and reports whether the frames held before kept their places,
 * so a caller can tell an append from a reorder. Untimed frames come last, so times_ covers only
 * the leading positions and may be shorter than ids_. Lookups by position query the archive one id
 * at a time.
 */
#include "archive/archive_order.h"

#include <algorithm>
#include <utility>

#include "archive/channel_columns.h"

namespace kestrovan {

ArchiveOrder::Change ArchiveOrder::Load(MissionArchive& archive) {
  std::vector<std::int64_t> ids;
  std::vector<UtcSeconds> times;
  // The index holds received_utc and the id: the table itself is not read.
  SqliteStatement select(archive.Database(),
                         std::string("SELECT id, received_utc FROM frames") + kArchiveOrder);
  while (select.Step()) {
    ids.push_back(select.Integer(0));
    // A null time adds the id but no time, which is how times_ ends up shorter than ids_.
    if (select.IsNull(1)) continue;
    // A time the archive cannot read sorts with the text's order all the
    // same; it keeps its place and counts as the previous one.
    const auto time = ParseArchiveUtc(select.Text(1));
    // Times read 100, unreadable, 105 are stored as 100, 100, 105, so times_ stays sorted for the
    // binary searches in PositionNearest.
    times.push_back(time ? *time : (times.empty() ? 0 : times.back()));
  }
  return Adopt(std::move(ids), std::move(times));
}

ArchiveOrder::Change ArchiveOrder::Adopt(std::vector<std::int64_t> ids,
                                         std::vector<UtcSeconds> times) {
  // The frames before keep their places and times, and those without a
  // time stay without (they are last: a new timed frame goes before them).
  const bool kept = ids.size() >= ids_.size() && times.size() >= times_.size() &&
                    std::equal(ids_.begin(), ids_.end(), ids.begin()) &&
                    std::equal(times_.begin(), times_.end(), times.begin()) &&
                    (times_.size() == ids_.size() || times.size() == times_.size());
  // Old ids [1,2] with times [t1], then new ids [1,2,3] with times [t1]: the times did not grow,
  // so the result is Appended. With new times [t1,t3] instead, frame 3 has a time and sorts before
  // untimed frame 2, so the result is Reordered.
  const Change change = !kept                      ? Change::Reordered
                        : ids.size() > ids_.size() ? Change::Appended
                                                   : Change::None;
  ids_ = std::move(ids);
  times_ = std::move(times);
  return change;
}

std::optional<UtcSeconds> ArchiveOrder::ReceivedAt(std::uint64_t position) const {
  if (position >= times_.size()) return std::nullopt;
  return times_[position];
}

std::optional<std::uint64_t> ArchiveOrder::PositionNearest(UtcSeconds time) const {
  if (times_.empty()) return std::nullopt;
  const auto after = std::lower_bound(times_.begin(), times_.end(), time);
  if (after == times_.begin()) return 0;
  if (after == times_.end()) return times_.size() - 1;
  // The last frame before `time`, and the first at or after it.
  const auto before = after - 1;
  // Times [10,20,20,30] and time 24: after is 30 at index 3 and before is index 2, whose run of
  // 20s starts at index 1. Since 24-20=4 is no more than 30-24=6, the result is 1. A tie goes to
  // the earlier frame.
  const auto firstOfBefore = std::lower_bound(times_.begin(), before, *before);
  const bool earlierIsNearer = time - *before <= *after - time;
  return static_cast<std::uint64_t>((earlierIsNearer ? firstOfBefore : after) - times_.begin());
}

std::vector<std::optional<double>> ArchiveOrder::ReceiveSeconds(std::uint64_t first,
                                                                std::uint64_t count) const {
  std::vector<std::optional<double>> seconds;
  if (first >= ids_.size()) return seconds;
  // The count is clamped to the frames that exist: first 8 and count 5 over 10 ids give end 10.
  const std::uint64_t end = first + std::min<std::uint64_t>(count, ids_.size() - first);
  seconds.reserve(end - first);
  for (std::uint64_t i = first; i < end; ++i) {
    seconds.push_back(i < times_.size() ? std::optional<double>(static_cast<double>(times_[i]))
                                        : std::nullopt);
  }
  return seconds;
}

std::vector<std::optional<double>> ArchiveOrder::ChannelValues(MissionArchive& archive, int channel,
                                                               std::uint64_t first,
                                                               std::uint64_t count) const {
  // at() throws std::out_of_range for a channel outside the list; a negative channel converts to a
  // huge index and throws too.
  return Values(archive, ChannelColumnNames().at(static_cast<std::size_t>(channel)), first, count);
}

std::vector<std::optional<double>> ArchiveOrder::BusTimes(MissionArchive& archive,
                                                          std::uint64_t first,
                                                          std::uint64_t count) const {
  return Values(archive, "bus_time", first, count);
}

std::vector<std::optional<double>> ArchiveOrder::Values(MissionArchive& archive,
                                                        const std::string& column,
                                                        std::uint64_t first,
                                                        std::uint64_t count) const {
  std::vector<std::optional<double>> values;
  if (first >= ids_.size()) return values;
  const std::uint64_t end = first + std::min<std::uint64_t>(count, ids_.size() - first);
  // The column name is pasted into the SQL text, so it must be a real column name; here it comes
  // from ChannelColumnNames or is bus_time. The statement is prepared once and reset after each
  // id.
  SqliteStatement select(archive.Database(), "SELECT " + column + " FROM frames WHERE id = ?");
  for (std::uint64_t i = first; i < end; ++i) {
    select.Bind(1, ids_[i]);
    // A missing row or a NULL gives nullopt, so the result always has one entry per position.
    values.push_back(select.Step() && !select.IsNull(0) ? std::optional<double>(select.Real(0))
                                                        : std::nullopt);
    select.Reset();
  }
  return values;
}

std::optional<ArchivedFrame> ArchiveOrder::FrameAt(MissionArchive& archive,
                                                   std::uint64_t position) const {
  if (position >= ids_.size()) return std::nullopt;
  return archive.FrameWithId(ids_[position]);
}

std::vector<ArchivedReception> ArchiveOrder::ReceptionsAt(MissionArchive& archive,
                                                          std::uint64_t position) const {
  if (position >= ids_.size()) return {};
  return archive.ReceptionsOf(ids_[position]);
}

}  // namespace kestrovan
