#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrovan {

// Some frames of an archive, by id: one bit a frame up to the largest id
// held (125 KB for a million frames), so that a look-up costs nothing at
// every row of a long read.
class FrameIdSet {
 public:
  FrameIdSet() = default;
  explicit FrameIdSet(std::span<const std::int64_t> ids) {
    for (const std::int64_t id : ids) {
      if (id < 0) continue;
      const auto bit = static_cast<std::uint64_t>(id);
      if (bit >= bits_.size()) bits_.resize(bit + 1, false);
      bits_[bit] = true;
    }
  }

  bool Holds(std::int64_t id) const {
    return id >= 0 && static_cast<std::uint64_t>(id) < bits_.size() &&
           bits_[static_cast<std::size_t>(id)];
  }

 private:
  std::vector<bool> bits_;
};

}  // namespace kestrovan
