/*
 * Builds CSV text: a header and a row per frame with every channel (and optionally raw field
 * values), a narrower table of chosen channels, and the pass table. Rows end in CRLF, and a cell
 * holding a comma, quote or line end is quoted with its quotes doubled. Latin-1 frame text and
 * channel titles are turned into UTF-8 as they are appended, while text already in UTF-8, such as
 * station names, is copied as is. Receipt cells (receive time, stations) stay empty when unknown.
 * So do channels the frame's mux slot does not carry, which keeps every row's columns under their
 * titles.
 */
#include "report/csv.h"

#include <charconv>

#include "decoder/column_names.h"
#include "decoder/latin1_text.h"
#include "decoder/raw_fields.h"
#include "passes/pass_table.h"
#include "report/number_format.h"

namespace kestrovan {

namespace {

// CRLF is the line end RFC 4180 gives for CSV.
constexpr std::string_view kCsvLineEnd = "\r\n";

// A Latin-1 text as one cell, quoted when it holds a comma, a quote or a line end.
void AppendCell(std::string& out, std::string_view latin1) {
  // Without a special character the whole text is converted in one call, unquoted.
  if (latin1.find_first_of(",\"\r\n") == std::string_view::npos) {
    AppendLatin1AsUtf8(out, latin1);
    return;
  }
  out += '"';
  for (char c : latin1) {
    // A quote is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    // Converted a byte at a time, since one Latin-1 byte may become two UTF-8 bytes.
    AppendLatin1AsUtf8(out, std::string_view(&c, 1));
  }
  out += '"';
}

void AppendNumber(std::string& out, std::uint64_t n) {
  // Twenty digits hold the largest 64-bit number, so 24 bytes always suffice.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A text that is UTF-8 already (call signs as the user gave them, the
// command line's bytes) as one cell, quoted when it needs it.
void AppendTextCell(std::string& out, std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A channel's column title: "Solar Panel 1 [mA]", "Well Number".
std::string ChannelTitle(const ChannelInfo& channel) {
  // "MHX Current    *" reads as "MHX Current *" in a header cell.
  std::string title = ChannelLabel(channel);
  // "Solar Panel 1" with unit "mA" becomes "Solar Panel 1 [mA]"; a channel without a unit keeps
  // its label alone.
  if (!channel.Unit.empty()) title += " [" + channel.Unit + "]";
  return title;
}

void AppendChannelCell(std::string& out, const ChannelInfo& channel) {
  AppendCell(out, ChannelTitle(channel));
}

// The columns that follow BusTime in both CSVs.
constexpr std::string_view kReceiptTitles = ",Received (UTC),Stations";

// ",2026-12-01T10:14:00Z,DL1ABC;G4XYZ" (empty cells when unknown).
void AppendReceiptCells(std::string& out, const FrameReceipt& receipt) {
  out += ',';
  if (receipt.Received) out += FormatUtc(*receipt.Received);
  out += ',';
  // The stations arrive already joined, so a list like "DL1ABC;G4XYZ" needs no quoting.
  AppendTextCell(out, receipt.Stations);
}

const FrameReceipt& ReceiptAt(std::span<const FrameReceipt> receipts, std::size_t i) {
  // Receipts shorter than the frames yield this empty receipt, giving empty cells rather than
  // reading past the span.
  static const FrameReceipt kUnknown;
  return i < receipts.size() ? receipts[i] : kUnknown;
}

}  // namespace

std::string CsvHeader(const ChannelTable& channels, CsvColumns columns) {
  // The column order here must match AppendCsvRow's, cell for cell.
  std::string header = "Frame,BusTime";
  header += kReceiptTitles;
  header += ",Mux slot";
  for (const ChannelInfo& channel : channels) {
    header += ',';
    AppendChannelCell(header, channel);
  }
  header += ",Frame text,Whole frame";
  // Raw columns follow "Whole frame", in the same channel order as the value columns.
  if (columns == CsvColumns::ValuesAndRaw) {
    for (const ChannelInfo& channel : channels) {
      header += ',';
      AppendCell(header, ChannelTitle(channel) + " raw");
    }
  }
  header += kCsvLineEnd;
  return header;
}

void AppendCsvRow(std::string& out, std::uint64_t frameNumber, const FrameRecord& frame,
                  const FrameReceipt& receipt, CsvColumns columns) {
  AppendNumber(out, frameNumber);
  out += ',';
  AppendNumber(out, static_cast<std::uint64_t>(frame.BusTime));
  AppendReceiptCells(out, receipt);
  out += ',';
  // The slot decides which channels this frame carries, for both the value and the raw cells.
  const int slot = frame.MuxSlot();
  AppendNumber(out, static_cast<std::uint64_t>(slot));
  for (int channel = 0; channel < kChannelCount; ++channel) {
    out += ',';
    // A channel not carried in this slot stays an empty cell, keeping the comma count fixed.
    if (CarriesChannel(slot, channel)) {
      AppendGeneral(out, frame.Values[static_cast<std::size_t>(channel)], '.');
    }
  }
  out += ',';
  AppendCell(out, frame.FrameText);
  // "yes" or "no" comes from checking the frame text, not from the decoded values.
  out += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
  if (columns == CsvColumns::ValuesAndRaw) {
    // Raw values are read through DefaultChannels' Raw fields, whatever channel table titled the
    // header.
    const ChannelTable& channels = DefaultChannels();
    for (int channel = 0; channel < kChannelCount; ++channel) {
      out += ',';
      if (CarriesChannel(slot, channel)) {
        const RawField field = channels[static_cast<std::size_t>(channel)].Raw;
        out += std::to_string(RawFieldValue(frame.FrameText, field));
      }
    }
  }
  out += kCsvLineEnd;
}

std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame, const FrameReceipt& receipt,
                   CsvColumns columns) {
  std::string row;
  AppendCsvRow(row, frameNumber, frame, receipt, columns);
  return row;
}

std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame, CsvColumns columns) {
  // Without a receipt, the time and stations cells are empty.
  return CsvRow(frameNumber, frame, FrameReceipt(), columns);
}

std::string CsvOfFrames(const ChannelTable& channels, std::span<const FrameRecord> frames,
                        std::span<const FrameReceipt> receipts) {
  std::string csv = CsvHeader(channels);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Frames are numbered from 1 by their place in the span.
    AppendCsvRow(csv, i + 1, frames[i], ReceiptAt(receipts, i));
  }
  return csv;
}

// Only the channels in `shownChannels`, in that order, with no mux slot, frame text or raw
// columns; each index must lie within `channels`.
std::string CsvOfChannels(const ChannelTable& channels, std::span<const FrameRecord> frames,
                          std::span<const FrameReceipt> receipts,
                          const std::vector<int>& shownChannels) {
  std::string csv = "Frame,BusTime";
  csv += kReceiptTitles;
  for (int channel : shownChannels) {
    csv += ',';
    AppendChannelCell(csv, channels[static_cast<std::size_t>(channel)]);
  }
  csv += ",Whole frame";
  csv += kCsvLineEnd;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameRecord& frame = frames[i];
    AppendNumber(csv, i + 1);
    csv += ',';
    AppendNumber(csv, static_cast<std::uint64_t>(frame.BusTime));
    AppendReceiptCells(csv, ReceiptAt(receipts, i));
    for (int channel : shownChannels) {
      csv += ',';
      // Here the frame itself says whether it carries the channel; an uncarried channel stays
      // empty.
      if (frame.Carries(channel)) {
        AppendGeneral(csv, frame.Values[static_cast<std::size_t>(channel)], '.');
      }
    }
    csv += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
    csv += kCsvLineEnd;
  }
  return csv;
}

std::string PassTableCsv(const PassTable& table) {
  std::string csv =
      "Pass,Station,AOS (UTC),LOS (UTC),Duration (s),Frames,Frames no other station received,"
      "Cut frames,Gaps over 1 min,Overlapping stations,Worst limit level";
  csv += kCsvLineEnd;
  for (const Pass& pass : table.Passes) {
    AppendNumber(csv, pass.Number);
    csv += ',';
    AppendTextCell(csv, pass.Station);
    csv += ',';
    if (pass.Aos) csv += FormatUtc(*pass.Aos);
    csv += ',';
    if (pass.Los) csv += FormatUtc(*pass.Los);
    csv += ',';
    AppendNumber(csv, static_cast<std::uint64_t>(pass.DurationSeconds));
    csv += ',';
    AppendNumber(csv, pass.Frames);
    csv += ',';
    AppendNumber(csv, pass.FramesOnlyHere);
    csv += ',';
    // The cell is empty when cut frames cannot be told, as for passes from an archive.
    if (pass.CutFrames) AppendNumber(csv, *pass.CutFrames);
    csv += ',';
    AppendNumber(csv, pass.GapsOverAMinute);
    csv += ',';
    // All overlapping stations share one cell, joined by ';' in the order of their passes' AOS.
    std::string overlapping;
    for (const std::string& station : pass.OverlappingStations) {
      if (!overlapping.empty()) overlapping += ';';
      overlapping += station;
    }
    AppendTextCell(csv, overlapping);
    csv += ',';
    // Empty when no limits check filled it.
    AppendTextCell(csv, pass.WorstLimitLevel);
    csv += kCsvLineEnd;
  }
  return csv;
}

}  // namespace kestrovan
