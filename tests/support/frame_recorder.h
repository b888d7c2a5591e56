#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decoder/log_decoder.h"

namespace kestrovan::testing {

// Listens to a decode run and keeps what it heard: the notifications in
// order ("started PATH", "frame N at BUSTIME", "finished") and every frame
// decoded, so a test can look at the frames a run gave without a store of
// its own.
class FrameRecorder : public DecodeObserver {
 public:
  void Started(const BytePath& log) override {
    events.push_back("started " + log.Bytes());
    frames.clear();
  }
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override {
    events.push_back("frame " + std::to_string(number) + " at " + std::to_string(frame.BusTime));
    frames.push_back(frame);
  }
  void Finished() override { events.push_back("finished"); }

  // The first `count` frames of the run (all of them when it gave fewer).
  std::span<const FrameRecord> FirstFrames(std::size_t count) const {
    return std::span<const FrameRecord>(frames).first(std::min(count, frames.size()));
  }
  int FrameCount() const { return static_cast<int>(frames.size()); }

  std::vector<std::string> events;
  std::vector<FrameRecord> frames;
};

}  // namespace kestrovan::testing
