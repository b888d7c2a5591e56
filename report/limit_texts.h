#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "decoder/frame.h"
#include "limits/episodes.h"
#include "limits/limit_set.h"

namespace kestrovan {

// The texts both programs show about limits, UTF-8. Values are in their
// display form with their unit ("8.71 V"), limits in the general form of the
// report ("8.6"), both with `decimalSeparator`.

// A value's verdict, the start of its tooltip:
//   "RED high: 8.71 V above 8.6 V (limits.toml, battery_voltage)"
//   "YELLOW low: 6.50 V below 6.6 V (limits.toml, battery_voltage)"
//   "RED unexpected: 3, expected 0 or 1 (limits.toml, bus_pow_port_stat)"
// Empty for a value within its limits.
std::string VerdictText(const LimitSet& limits, int channel, double value, const Verdict& verdict,
                        char decimalSeparator);

// A frame's note: "Frame 412: 1 red (Battery Voltage 8.71 V), 2 yellow". The
// channels are named for the worst level; "Frame 412: every value within
// limits" when none is beyond.
std::string FrameLimitsNote(std::uint64_t frameNumber, const FrameRecord& frame,
                            const std::array<Verdict, kChannelCount>& verdicts,
                            char decimalSeparator);

// An episode as it opens, for a followed log:
//   "frame 812: Battery Voltage 8.71 V red high (above 8.6)"
std::string EpisodeOpenedText(std::uint64_t frameNumber, int channel, double value,
                              const Verdict& verdict, char decimalSeparator);

// "limits: 2 red and 5 yellow episodes in 3 channels", "limits: 1 red
// episode in 1 channel" or "limits: every value within limits", then "; 2
// frames not whole, not judged" when some were not.
std::string LimitsSummaryText(const EpisodeCounts& counts);

// A limit line's label on the chart: "Battery Voltage yellow high 8.12 V".
std::string LimitLineText(int channel, Level level, Side side, double value, char decimalSeparator);

// What a value beyond a limit says before its run counts: "beyond yellow
// high, 2 of 3 frames for persistence".
std::string PendingValueText(const PendingValue& pending);
// What every checked value of a frame that is not whole says.
inline constexpr std::string_view kNotJudgedText = "not judged: the frame is not whole";

// The violations CSV: one row per episode, the CSV's numbers ("." separator),
// quoting and CR LF line ends. Channel is its archive column name; the
// receive times are the CSV's ("2026-12-01T10:14:00Z"), empty when the log
// did not say them.
std::string ViolationsCsvHeader();
void AppendViolationRow(std::string& out, const Episode& episode);

// The column the frames CSV gains with limits: the frame's worst level and
// the channels beyond their limits, "within" when none is:
//   "red: Battery Voltage red high; Bus Voltage yellow low"
// A frame that is not whole is "not judged".
inline constexpr std::string_view kLimitsCsvTitle = "Limits";
void AppendFrameLimitsCell(std::string& out, const std::array<Verdict, kChannelCount>& verdicts,
                           bool judged = true);
// The same, told which channels are beyond (bit k: verdicts[k] is not
// Within), so that a frame's cell costs its channels beyond, not all 30.
void AppendFrameLimitsCell(std::string& out, const std::array<Verdict, kChannelCount>& verdicts,
                           bool judged, std::uint32_t beyond);
// The column at the end of a header or row of the frames CSV (ending in CR LF),
// after every other: both programs' CSV with limits.
void AddLimitsColumnTitle(std::string& header);
void AddFrameLimitsCell(std::string& row, const std::array<Verdict, kChannelCount>& verdicts,
                        bool judged);
void AddFrameLimitsCell(std::string& row, const std::array<Verdict, kChannelCount>& verdicts,
                        bool judged, std::uint32_t beyond);

}  // namespace kestrovan
