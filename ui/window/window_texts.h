#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "decoder/decoder.h"

namespace kestrovan::ui {

// A text of the core for display: status texts and paths are the operating
// system's bytes (UTF-8 on a modern system); frame texts are Latin-1.
QString DisplayText(const std::string& bytes);

// Status bytes, counters and raw words are whole numbers; every other channel
// is a measurement shown with two decimals.
bool IsWholeNumberChannel(int channel);

// A channel value as its value box shows it: "6" for a whole-number channel,
// "-1.81" (or "-1,81") for a measurement, with no digit grouping.
QString DisplayValue(int channel, double value, char decimalSeparator);

// The frame's on-board time: "60 sec   [00d 00:01:00]".
QString BusTimeText(const kestrovan::FrameRecord& frame);

// The frame counter beside the scroll bar: "#5 / 120".
QString CounterText(int position, int frameCount);

// The status line while a log is read: the report's status ("N frames saved
// to PATH"), followed, once the window's store is full or when no report is
// written, by the frame lines read so far ("999 frames saved to PATH. 52000
// frame lines read").
QString RunningStatus(const QString& reportStatus, std::uint64_t frameLinesRead);

}  // namespace kestrovan::ui
