#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/decoder.h"
#include "report/text_buffer.h"

namespace kestrovan {

// Report lines end in CR LF; the text is single-byte Latin-1 like the log.
inline constexpr std::string_view kReportLineEnd = "\r\n";

// The three header lines: the 64-character title, 64 equals signs, an empty line.
std::string ReportHeader();

// One frame's block: its text, BusTime, the six rotating channels of its mux
// slot, the six channels every frame carries, and a rule. Appended to `out`
// in place: the batch decoder writes millions of them.
void AppendFrameBlock(std::string& out, const FrameRecord& frame, const ChannelTable& channels,
                      char decimalSeparator);
void AppendFrameBlock(TextBuffer& out, const FrameRecord& frame, const ChannelTable& channels,
                      char decimalSeparator);
std::string FrameBlock(const FrameRecord& frame, const ChannelTable& channels,
                       char decimalSeparator);

// The report lands next to its log: the log's file name up to its first "."
// (folder names are never cut), then ".tlm". A name without "." gets ".tlm"
// appended.
BytePath ReportPathFor(const BytePath& logPath);

// The status after each frame written: "120 frames saved to /data/pass.tlm".
std::string FramesSavedText(std::uint64_t frames, std::string_view reportName);

}  // namespace kestrovan
