#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "decoder/decoder.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui {

// The frames Go to Frame looks through, as the shown document gives them:
// how many, the BusTime of frame n (1-based), and for an archive the frame
// received nearest a UTC time.
struct FrameIndex {
  int Count = 0;
  // A bare number up to this could be a frame number; above it, it can only
  // be a BusTime in seconds (a log has at least 999 places).
  long long LargestFrameNumber = kestrovan::kLogFramePlaces;
  std::function<long long(int)> BusTimeOf;
  std::function<std::optional<int>(std::int64_t utcSeconds)> NearestReceived;  // empty for a log
  // The earliest and the latest receive time of the frames (UTC seconds),
  // when they have any: a time outside them is no frame's.
  std::optional<std::int64_t> FirstReceived;
  std::optional<std::int64_t> LastReceived;
};

// The frames of a log the window holds.
FrameIndex IndexOf(const kestrovan::TelemetryStore& store);

}  // namespace kestrovan::ui
