#include "report/csv.h"

#include <charconv>

#include "decoder/column_names.h"
#include "decoder/latin1_text.h"
#include "decoder/raw_fields.h"
#include "report/number_format.h"

namespace kestrovan {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

// A Latin-1 text as one cell, quoted when it holds a comma, a quote or a line end.
void AppendCell(std::string& out, std::string_view latin1) {
  if (latin1.find_first_of(",\"\r\n") == std::string_view::npos) {
    AppendLatin1AsUtf8(out, latin1);
    return;
  }
  out += '"';
  for (char c : latin1) {
    if (c == '"') out += '"';
    AppendLatin1AsUtf8(out, std::string_view(&c, 1));
  }
  out += '"';
}

void AppendNumber(std::string& out, std::uint64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A channel's column title: "Solar Panel 1 [mA]", "Well Number".
std::string ChannelTitle(const ChannelInfo& channel) {
  // "MHX Current    *" reads as "MHX Current *" in a header cell.
  std::string title = ChannelLabel(channel);
  if (!channel.Unit.empty()) title += " [" + channel.Unit + "]";
  return title;
}

void AppendChannelCell(std::string& out, const ChannelInfo& channel) {
  AppendCell(out, ChannelTitle(channel));
}

}  // namespace

std::string CsvHeader(const ChannelTable& channels, CsvColumns columns) {
  std::string header = "Frame,BusTime,Mux slot";
  for (const ChannelInfo& channel : channels) {
    header += ',';
    AppendChannelCell(header, channel);
  }
  header += ",Frame text,Whole frame";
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
                  CsvColumns columns) {
  AppendNumber(out, frameNumber);
  out += ',';
  AppendNumber(out, static_cast<std::uint64_t>(frame.BusTime));
  out += ',';
  const int slot = frame.MuxSlot();
  AppendNumber(out, static_cast<std::uint64_t>(slot));
  for (int channel = 0; channel < kChannelCount; ++channel) {
    out += ',';
    if (CarriesChannel(slot, channel)) {
      AppendGeneral(out, frame.Values[static_cast<std::size_t>(channel)], '.');
    }
  }
  out += ',';
  AppendCell(out, frame.FrameText);
  out += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
  if (columns == CsvColumns::ValuesAndRaw) {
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

std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame, CsvColumns columns) {
  std::string row;
  AppendCsvRow(row, frameNumber, frame, columns);
  return row;
}

std::string CsvOfFrames(const ChannelTable& channels, std::span<const FrameRecord> frames) {
  std::string csv = CsvHeader(channels);
  std::uint64_t number = 0;
  for (const FrameRecord& frame : frames) AppendCsvRow(csv, ++number, frame);
  return csv;
}

std::string CsvOfChannels(const ChannelTable& channels, std::span<const FrameRecord> frames,
                          const std::vector<int>& shownChannels) {
  std::string csv = "Frame,BusTime";
  for (int channel : shownChannels) {
    csv += ',';
    AppendChannelCell(csv, channels[static_cast<std::size_t>(channel)]);
  }
  csv += ",Whole frame";
  csv += kCsvLineEnd;
  std::uint64_t number = 0;
  for (const FrameRecord& frame : frames) {
    AppendNumber(csv, ++number);
    csv += ',';
    AppendNumber(csv, static_cast<std::uint64_t>(frame.BusTime));
    for (int channel : shownChannels) {
      csv += ',';
      if (frame.Carries(channel)) {
        AppendGeneral(csv, frame.Values[static_cast<std::size_t>(channel)], '.');
      }
    }
    csv += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
    csv += kCsvLineEnd;
  }
  return csv;
}

}  // namespace kestrovan
