#pragma once

#include <string>

#include "decoder/decoder.h"

namespace kestrovan {

// Report lines end in CR LF; the text is single-byte Latin-1 like the log.
inline constexpr std::string_view kReportLineEnd = "\r\n";

// The three header lines: the 64-character title, 64 equals signs, an empty line.
std::string ReportHeader();

// One frame's block: its text, BusTime, the six rotating channels of its mux
// slot, the six channels every frame carries, and a rule.
std::string FrameBlock(const FrameRecord& frame, const ChannelTable& channels,
                       char decimalSeparator);

// The report lands next to its log: the log's file name up to its first "."
// (folder names are never cut), then ".tlm". A name without "." gets ".tlm"
// appended.
std::string ReportPathFor(const std::string& logPath);

// True when both paths name one existing file, also through a link.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace kestrovan
