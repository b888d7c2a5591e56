/*
 * Passes each read it overrides straight to the archive reads it was given, so a subclass
 * overrides only the reads it wants to change and gets the rest as they are. The wrapped reads are
 * held by reference, not owned, and each forwarded call returns whatever they return, errors
 * included.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_reads.h"

namespace kestrovan {

// Reads that answer as another archive's reads do: a wrapper (a filter, a
// test's counter) overrides only the reads it changes.
class ForwardedReads : public ArchiveReads {
 public:
  // `all` must outlive this.
  explicit ForwardedReads(ArchiveReads& all) : all_(all) {}

  const BytePath& Path() const override { return all_.Path(); }
  ArchiveRead<bool> Changed() override { return all_.Changed(); }
  ArchiveRead<ArchiveOrder::Change> LoadOrder(ArchiveOrder& order) override {
    return all_.LoadOrder(order);
  }
  ArchiveRead<std::vector<double>> Column(int column, std::uint64_t count) override {
    return all_.Column(column, count);
  }
  ArchiveRead<std::vector<double>> ValuesOf(int column,
                                            std::span<const std::int64_t> ids) override {
    return all_.ValuesOf(column, ids);
  }
  ArchiveRead<std::optional<ArchivedFrame>> FrameWithId(std::int64_t id) override {
    return all_.FrameWithId(id);
  }
  ArchiveRead<std::vector<ArchivedReception>> ReceptionsOf(std::int64_t id) override {
    return all_.ReceptionsOf(id);
  }
  ArchiveRead<std::uint64_t> LogCount() override { return all_.LogCount(); }
  ArchiveRead<Receptions> AllReceptions() override { return all_.AllReceptions(); }
  std::unique_ptr<FrameLineStream> FrameLines(const FrameIdSet* only) override {
    return all_.FrameLines(only);
  }
  // The stream is made by the wrapped reads, so a stream that fetches frame by frame calls their
  // FrameWithId, not an override of it in a subclass of this.
  std::unique_ptr<FrameLineStream> FrameLinesOf(std::vector<std::int64_t> ids) override {
    return all_.FrameLinesOf(std::move(ids));
  }
  ArchiveRead<std::vector<std::int64_t>> FramesReceivedBy(
      const std::vector<std::string>& stations) override {
    return all_.FramesReceivedBy(stations);
  }

 protected:
  // Protected so that a subclass can call the wrapped reads directly for the parts of a read it
  // keeps.
  ArchiveReads& all_;
};

}  // namespace kestrovan
