#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/archive_order.h"
#include "archive/archive_reads.h"
#include "archive/column_cache.h"

namespace kestrovan {

// The whole archive's order and columns as a view already holds them in
// memory, kept up to date by whoever asks: a part of the archive (some
// stations' frames) is made from them without reading the archive again.
class HeldArchive {
 public:
  virtual ~HeldArchive() = default;

  // One look for what another program changed, read into the order and the
  // columns held; whether anything changed.
  virtual ArchiveRead<bool> Refresh() = 0;
  virtual const ArchiveOrder& Order() const = 0;
  // How many changes Refresh has read: what was picked from the order at
  // another count no longer matches it.
  virtual std::uint64_t Version() const = 0;
  // A column (a channel, or kBusTimeColumn) of every frame of Order(), read
  // once and then kept.
  virtual ArchiveRead<std::shared_ptr<const std::vector<double>>> Column(int column) = 0;
};

// A ColumnCache over the reads it was filled by, as a HeldArchive. Both must
// outlive it.
template <class ChannelColumn, class Frames>
class HeldColumns final : public HeldArchive {
 public:
  HeldColumns(ColumnCache<ChannelColumn, Frames>& cache, ArchiveReads& reads)
      : cache_(cache), reads_(reads) {}

  ArchiveRead<bool> Refresh() override {
    const ArchiveRead<ArchiveOrder::Change> look = cache_.Refresh(reads_);
    ArchiveRead<bool> answer;
    answer.Value = look.Value != ArchiveOrder::Change::None;
    answer.Error = look.Error;
    answer.Busy = look.Busy;
    if (answer && answer.Value) ++version_;
    return answer;
  }
  const ArchiveOrder& Order() const override { return cache_.Order(); }
  std::uint64_t Version() const override { return version_; }
  ArchiveRead<std::shared_ptr<const std::vector<double>>> Column(int column) override {
    return cache_.Values(reads_, column);
  }

 private:
  ColumnCache<ChannelColumn, Frames>& cache_;
  ArchiveReads& reads_;
  std::uint64_t version_ = 0;
};

}  // namespace kestrovan
