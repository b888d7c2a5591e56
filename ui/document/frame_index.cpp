/*
 * Gives Go to Frame a log's frames, reading each BusTime from the store when asked.
 */
#include "ui/document/frame_index.h"

#include <algorithm>

namespace kestrovan::ui {

FrameIndex IndexOf(const kestrovan::TelemetryStore& store) {
  FrameIndex index;
  index.Count = store.FrameCount;
  index.LargestFrameNumber = std::max(store.FrameCount, kestrovan::kLogFramePlaces);
  // The store must outlive the index.
  index.BusTimeOf = [&store](int n) { return static_cast<long long>(store.Frame(n).BusTime); };
  return index;
}

}  // namespace kestrovan::ui
