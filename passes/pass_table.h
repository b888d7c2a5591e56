#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/utc_time.h"

namespace kestrovan {

// Two frames of one station more than this apart (10 minutes) belong to two
// passes: the satellite is out of sight for an hour or more between passes,
// while a pass loses a few frames at most.
inline constexpr UtcSeconds kDefaultPassGapSeconds = 600;
// A gap inside a pass longer than this (a minute) is counted: frames lost to
// a fade or to the station.
inline constexpr UtcSeconds kCountedGapSeconds = 60;

// Frames of one pass come seconds apart; between two passes the satellite is
// out of sight for an hour or more. A BusTime that jumps by more than this, or
// goes back (an on-board reset), starts a new pass: the rule for a log whose
// lines carry no receive time, and the chart's Time to Scale.
inline constexpr double kPassBreakSeconds = 300;
bool IsPassBreak(double previousBusTime, double busTime);

// One frame received by one station.
struct Reception {
  std::uint32_t Frame = 0;    // the frame (0..FrameCount-1), the same for every station
  std::uint32_t Station = 0;  // into Receptions::Stations
  std::optional<UtcSeconds> Received;
  std::uint32_t BusTime = 0;
  bool Cut = false;  // a frame line cut short or holding other characters
};

// What passes are made of: every reception, per station in the order
// received (a text log's in its order).
struct Receptions {
  std::vector<std::string> Stations;  // "" for a station nobody named
  std::vector<Reception> List;
  std::uint32_t FrameCount = 0;
  // An archive keeps whole frames only: its passes cannot tell cut frames.
  bool CutFramesKnown = true;
};

// One pass of one station over the ground.
struct Pass {
  // Its place in the table of every station's passes, from 1: it stays when
  // some stations' passes are left out.
  std::uint64_t Number = 0;
  std::string Station;
  // First and last frame received (acquisition and loss of signal); nothing
  // for a pass found by BusTime.
  std::optional<UtcSeconds> Aos;
  std::optional<UtcSeconds> Los;
  // LOS - AOS, or by BusTime for a pass found by BusTime.
  std::int64_t DurationSeconds = 0;
  std::uint64_t Frames = 0;
  std::uint64_t FramesOnlyHere = 0;  // frames no other station received
  std::optional<std::uint64_t> CutFrames;
  std::uint64_t GapsOverAMinute = 0;
  // Stations with a pass at the same time, in the order of their passes' AOS.
  std::vector<std::string> OverlappingStations;
  // The worst limit level of the pass's frames: filled by the limits check
  // where there is one; empty otherwise.
  std::string WorstLimitLevel;
  std::uint32_t FirstFrame = 0;  // its first and last reception's frame
  std::uint32_t LastFrame = 0;
};

struct PassTable {
  // In order of AOS (then station); passes by BusTime in log order.
  std::vector<Pass> Passes;
  // No frame had a receive time: the passes come from BusTime gaps.
  bool ByBusTime = false;
  // Frames without a receive time among others with one: in no pass.
  std::uint64_t FramesWithoutTime = 0;
};

// The passes of `receptions`: a pass is a run of frames received by one
// station with no gap longer than `gapSeconds`. A station that received a
// frame twice counts it once, at its first reception. Without any receive
// time, passes break where IsPassBreak says. With `passOfReception`, it is
// told for each reception of receptions.List the pass (into Passes) that
// holds it, or kInNoPass (a frame without a time, or received again).
inline constexpr std::uint32_t kInNoPass = 0xFFFFFFFF;
PassTable MakePasses(const Receptions& receptions, UtcSeconds gapSeconds = kDefaultPassGapSeconds,
                     std::vector<std::uint32_t>* passOfReception = nullptr);

// Keeps only the passes of `stations`; each keeps its number.
void KeepStationsPasses(PassTable& table, const std::vector<std::string>& stations);

}  // namespace kestrovan
