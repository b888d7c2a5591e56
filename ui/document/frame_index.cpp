#include "ui/document/frame_index.h"

namespace kestrovan::ui {

FrameIndex IndexOf(const kestrovan::TelemetryStore& store) {
  FrameIndex index;
  index.Count = store.FrameCount;
  index.BusTimeOf = [&store](int n) {
    return static_cast<long long>(store.Frames[static_cast<std::size_t>(n)].BusTime);
  };
  return index;
}

}  // namespace kestrovan::ui
