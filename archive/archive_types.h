#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "decoder/utc_time.h"

namespace kestrovan {

// The words every store of the archive (a file, a server) and its readers
// share, whatever keeps the rows.

// A store's failure, in the store's own words (SQLite's, the server's): what
// a writer catches whatever the store.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The programs, as a store names who uses it (a server's activity view,
// pg_stat_activity.application_name, unless its URL names one).
inline constexpr const char* kDecoderApplicationName = "kestrovan-decode";
inline constexpr const char* kWindowApplicationName = "kestrovan-telemetry";

// Archive order, the order exports and the window show: frames with a
// receive time in that order, then frames without one in the order they
// entered the archive. Each store keeps an index on (received_utc IS NULL,
// received_utc) that serves it without sorting.
inline constexpr const char* kArchiveOrder = " ORDER BY received_utc IS NULL, received_utc, id";

// Which frames of an archive, by receive time (both ends included). A frame
// without a receive time is outside every limited range.
struct TimeRange {
  std::optional<UtcSeconds> Since;
  std::optional<UtcSeconds> Until;
  bool Limited() const { return Since || Until; }
};

// One frame as the archive keeps it.
struct ArchivedFrame {
  std::int64_t Id = 0;
  std::string FrameHex;  // 50 upper-case hex digits
  std::optional<std::string> ReceivedUtc;
};

// A log (station) that received a frame.
struct ArchivedReception {
  std::string LogPath;
  std::optional<std::string> Station;
  std::int64_t LineNumber = 0;
  std::optional<std::string> ReceivedUtc;
};

}  // namespace kestrovan
