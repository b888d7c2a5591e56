#pragma once

#include <optional>
#include <string>

#include "decoder/utc_time.h"

namespace kestrovan {

// When and by which stations one frame was received: what the CSV's
// "Received (UTC)" and "Stations" columns and the window's frame note show.
// A text log's frames take their time from their own lines and the station
// the user named; an archive's, from its receptions.
struct FrameReceipt {
  std::optional<UtcSeconds> Received;  // nothing when no line said when
  // The stations in the order they received the frame, ';' between them
  // ("DL1ABC;G4XYZ"); "" when no station is known.
  std::string Stations;

  bool operator==(const FrameReceipt&) const = default;
};

}  // namespace kestrovan
