#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/frame_receipt.h"
#include "decoder/latin1_text.h"

namespace kestrovan {

// The frames as a spreadsheet table, one row per frame: frame number,
// BusTime, when the frame was received ("Received (UTC)",
// 2026-12-01T10:14:00Z, empty when unknown) and by which stations
// ("Stations", "DL1ABC;G4XYZ" in the order they received it, empty when
// unknown), mux slot, the 30 channels (an empty cell where the frame does not
// carry the channel), the frame text and whether it is a whole frame ("yes",
// or "no" when it is short or holds characters that are not hex digits).
// Numbers are the report's (15 significant digits) with "." as separator;
// the file is UTF-8 with CR LF line ends and RFC 4180 quoting. Both programs
// write their CSV with these functions.
//
// On request the rows go on with one column per channel holding the raw
// integer its value was calibrated from ("Solar Panel 1 [mA] raw", empty
// where the frame does not carry the channel), after the columns above so
// that theirs stay where they are.
enum class CsvColumns { Values, ValuesAndRaw };
std::string CsvHeader(const ChannelTable& channels, CsvColumns columns = CsvColumns::Values);
void AppendCsvRow(std::string& out, std::uint64_t frameNumber, const FrameRecord& frame,
                  const FrameReceipt& receipt, CsvColumns columns = CsvColumns::Values);
std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame, const FrameReceipt& receipt,
                   CsvColumns columns = CsvColumns::Values);
// The row of a frame whose receive time and stations are not known.
std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame,
                   CsvColumns columns = CsvColumns::Values);

// The whole CSV of `frames` (numbered from 1) with `receipts[i]` telling of
// frames[i] (an empty receipt beyond its end): CsvHeader, then a row for
// each, the same bytes as the batch decoder writes for a log of those frames.
std::string CsvOfFrames(const ChannelTable& channels, std::span<const FrameRecord> frames,
                        std::span<const FrameReceipt> receipts);

// A narrower CSV of some channels only: frame number, BusTime, Received
// (UTC), Stations, one column per channel (empty where the frame does not
// carry it) and "Whole frame", with the same numbers, quoting and line ends
// as the full CSV.
std::string CsvOfChannels(const ChannelTable& channels, std::span<const FrameRecord> frames,
                          std::span<const FrameReceipt> receipts,
                          const std::vector<int>& shownChannels);

struct PassTable;  // passes/pass_table.h

// The pass table, one row per pass: its number, station, AOS and LOS
// (UTC, ISO 8601; empty for passes found by BusTime), duration in seconds,
// frames, frames no other station received, cut frames (empty where not
// known: an archive keeps whole frames only), gaps over a minute inside it,
// the stations that overlapped it (';' between them) and its worst limit
// level (empty without limits). The same numbers, quoting and line ends as
// the frames' CSV.
std::string PassTableCsv(const PassTable& table);

}  // namespace kestrovan
