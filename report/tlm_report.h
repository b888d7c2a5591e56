#pragma once

#include <array>
#include <cstddef>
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
// slot, the six channels every frame carries, and a rule.
//
// The writer of the blocks of one report lays out the captions and units of
// its channel table once, so that a block is written in place from pieces of
// fixed size: the batch decoder writes millions of them.
class FrameBlockWriter {
 public:
  FrameBlockWriter(const ChannelTable& channels, char decimalSeparator);
  // Appends the block of `frame` to `out`.
  void Append(TextBuffer& out, const FrameRecord& frame) const;
  void Append(std::string& out, const FrameRecord& frame) const;

 private:
  // A channel line but its number: "Name : " and " unit" with the line end,
  // each padded to at least a piece's size so that it is copied whole.
  struct LinePieces {
    std::string Caption;
    std::size_t CaptionLength = 0;
    std::string Ending;
    std::size_t EndingLength = 0;
  };
  std::size_t MaxLength(const FrameRecord& frame) const;
  char* Write(char* out, const FrameRecord& frame) const;

  const ChannelTable& channels_;
  char decimalSeparator_;
  std::array<LinePieces, kChannelCount> lines_;
  std::size_t maxChannelLines_ = 0;  // every channel carried, every number at its longest
};

// A block written by a writer of its own (for a few blocks; a report of many
// keeps one FrameBlockWriter).
void AppendFrameBlock(std::string& out, const FrameRecord& frame, const ChannelTable& channels,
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
