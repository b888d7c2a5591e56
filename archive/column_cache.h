#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "archive/archive_order.h"
#include "archive/archive_reads.h"

namespace kestrovan {

// How a ColumnCache makes its snapshots before it fills their values: a
// channel's column (with its name and unit, say) and the frames' columns.
// `Column` has `std::vector<double> Values`; `Frames` has `std::vector<double>
// BusTimes` and `ReceiveTimes` (seconds since 1970 UTC). The cache fills
// them in archive order, NaN where a frame has none, so that a view keeps
// one copy of each column in the very type it draws from.
template <class Column, class Frames>
struct ColumnShapes {
  std::function<Column(int channel)> NewColumn;
  std::function<Frames()> NewFrames;
};

// The columns a view of an archive has read (its plotted channels, the
// frames' BusTimes and receive times) with the archive order they follow,
// kept until the archive changes. It hands out immutable snapshots: frames
// another program adds at the end make new, longer snapshots, a change of
// order drops them, and whoever holds an old one keeps it as it was. Reads
// go through ArchiveReads, whatever source stands behind it.
template <class Column, class Frames>
class ColumnCache {
 public:
  explicit ColumnCache(ColumnShapes<Column, Frames> shapes) : shapes_(std::move(shapes)) {}

  // Reads the order afresh and drops every column: another archive, or
  // the same opened again. A failed read changes nothing and says why.
  FileResult Load(ArchiveReads& reads) {
    ArchiveOrder order;
    const ArchiveRead<ArchiveOrder::Change> read = reads.LoadOrder(order);
    if (!read) return read.Error;
    order_ = std::move(order);
    unread_ = false;
    DropColumns();
    return std::nullopt;
  }

  // Forgets the archive.
  void Clear() {
    order_ = {};
    unread_ = false;
    DropColumns();
  }

  // One look for what another program changed, and how the order changed.
  // Appended: each column held grows by the new frames' values. Reordered:
  // every column is dropped, to be read afresh when asked. A failed look
  // changes nothing (Busy: the next look may work).
  ArchiveRead<ArchiveOrder::Change> Refresh(ArchiveReads& reads) {
    ArchiveRead<ArchiveOrder::Change> answer;
    answer.Value = ArchiveOrder::Change::None;
    if (!unread_) {
      const ArchiveRead<bool> changed = reads.Changed();
      if (!changed || !changed.Value) {
        answer.Error = changed.Error;
        answer.Busy = changed.Busy;
        return answer;
      }
    }
    const std::uint64_t before = order_.Size();
    answer = reads.LoadOrder(order_);
    // The change was seen but not read: the next look reads it, whatever
    // Changed says then.
    unread_ = !answer;
    if (!answer) return answer;
    if (answer.Value == ArchiveOrder::Change::Appended) {
      Grow(reads, before);
    } else if (answer.Value == ArchiveOrder::Change::Reordered) {
      DropColumns();
    }
    return answer;
  }

  // The archive changed (another view of it saw so): the next Refresh reads
  // the order without asking.
  void MarkChanged() { unread_ = true; }

  const ArchiveOrder& Order() const { return order_; }

  // A channel's values of every frame in archive order, read once. When the
  // read fails, a column without values, which is not kept (the next ask
  // reads again), and why.
  ArchiveRead<std::shared_ptr<const Column>> ChannelColumn(ArchiveReads& reads, int channel) {
    ArchiveRead<std::shared_ptr<const Column>> answer;
    if (const auto held = channels_.find(channel); held != channels_.end()) {
      answer.Value = held->second;
      return answer;
    }
    auto column = std::make_shared<Column>(shapes_.NewColumn(channel));
    ArchiveRead<std::vector<double>> values = reads.Column(channel, order_.Size());
    column->Values = std::move(values.Value);
    column->Values.resize(order_.Size(), kNone);
    answer.Error = std::move(values.Error);
    answer.Busy = values.Busy;
    answer.Value = std::move(column);
    if (!answer.Error) channels_.emplace(channel, answer.Value);
    return answer;
  }

  // One column's values as the snapshots hold them: a channel's, or with
  // kBusTimeColumn the frames' BusTimes; read once, as ChannelColumn.
  ArchiveRead<std::shared_ptr<const std::vector<double>>> Values(ArchiveReads& reads, int column) {
    ArchiveRead<std::shared_ptr<const std::vector<double>>> answer;
    if (column == kBusTimeColumn) {
      ArchiveRead<std::shared_ptr<const Frames>> frames = FrameColumns(reads);
      answer.Error = std::move(frames.Error);
      answer.Busy = frames.Busy;
      answer.Value =
          std::shared_ptr<const std::vector<double>>(frames.Value, &frames.Value->BusTimes);
    } else {
      ArchiveRead<std::shared_ptr<const Column>> values = ChannelColumn(reads, column);
      answer.Error = std::move(values.Error);
      answer.Busy = values.Busy;
      answer.Value =
          std::shared_ptr<const std::vector<double>>(values.Value, &values.Value->Values);
    }
    return answer;
  }

  // The frames' BusTimes and receive times, read once, as ChannelColumn.
  ArchiveRead<std::shared_ptr<const Frames>> FrameColumns(ArchiveReads& reads) {
    ArchiveRead<std::shared_ptr<const Frames>> answer;
    if (frames_ != nullptr) {
      answer.Value = frames_;
      return answer;
    }
    auto frames = std::make_shared<Frames>(shapes_.NewFrames());
    ArchiveRead<std::vector<double>> busTimes = reads.Column(kBusTimeColumn, order_.Size());
    frames->BusTimes = std::move(busTimes.Value);
    frames->BusTimes.resize(order_.Size(), kNone);
    frames->ReceiveTimes = ReceiveTimes(0, order_.Size());
    answer.Error = std::move(busTimes.Error);
    answer.Busy = busTimes.Busy;
    answer.Value = std::move(frames);
    if (!answer.Error) frames_ = answer.Value;
    return answer;
  }

 private:
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  void DropColumns() {
    channels_.clear();
    frames_.reset();
  }

  std::vector<double> ReceiveTimes(std::uint64_t first, std::uint64_t count) const {
    std::vector<double> times;
    for (const std::optional<double>& time : order_.ReceiveSeconds(first, count)) {
      times.push_back(time.value_or(kNone));
    }
    return times;
  }

  // The frames from `before` on are new: each column held is copied and
  // extended by their values, read by id. Should a read fail, every column
  // is dropped and read whole when next asked.
  void Grow(ArchiveReads& reads, std::uint64_t before) {
    const std::uint64_t added = order_.Size() - before;
    std::vector<std::int64_t> ids;
    ids.reserve(added);
    for (std::uint64_t i = before; i < order_.Size(); ++i) ids.push_back(order_.IdAt(i));
    std::map<int, std::shared_ptr<const Column>> grownChannels;
    for (const auto& [channel, column] : channels_) {
      ArchiveRead<std::vector<double>> values = reads.ValuesOf(channel, ids);
      if (!values) return DropColumns();
      auto grown = std::make_shared<Column>(*column);
      grown->Values.insert(grown->Values.end(), values.Value.begin(), values.Value.end());
      grown->Values.resize(order_.Size(), kNone);
      grownChannels.emplace(channel, std::move(grown));
    }
    std::shared_ptr<const Frames> grownFrames;
    if (frames_ != nullptr) {
      ArchiveRead<std::vector<double>> busTimes = reads.ValuesOf(kBusTimeColumn, ids);
      if (!busTimes) return DropColumns();
      auto grown = std::make_shared<Frames>(*frames_);
      grown->BusTimes.insert(grown->BusTimes.end(), busTimes.Value.begin(), busTimes.Value.end());
      grown->BusTimes.resize(order_.Size(), kNone);
      const std::vector<double> times = ReceiveTimes(before, added);
      grown->ReceiveTimes.insert(grown->ReceiveTimes.end(), times.begin(), times.end());
      grown->ReceiveTimes.resize(order_.Size(), kNone);
      grownFrames = std::move(grown);
    }
    channels_ = std::move(grownChannels);
    frames_ = std::move(grownFrames);
  }

  ColumnShapes<Column, Frames> shapes_;
  ArchiveOrder order_;
  bool unread_ = false;  // a change another program made is yet to be read
  std::map<int, std::shared_ptr<const Column>> channels_;
  std::shared_ptr<const Frames> frames_;
};

}  // namespace kestrovan
