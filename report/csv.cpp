#include "report/csv.h"

#include <charconv>

namespace kestrovan {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

std::string QuotedCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string ShortestNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A channel's column title: "Solar Panel 1 [mA]", "Well Number".
std::string ChannelCell(const ChannelInfo& channel);

}  // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::string CsvHeader(const ChannelTable& channels) {
  std::string header = "Frame,BusTime,Mux slot";
  for (const ChannelInfo& channel : channels) header += ',' + ChannelCell(channel);
  header += ",Frame text,Whole frame";
  header += kCsvLineEnd;
  return header;
}

std::string CsvRow(std::uint64_t frameNumber, const FrameRecord& frame) {
  std::string row = std::to_string(frameNumber) + ',' + std::to_string(frame.BusTime) + ',' +
                    std::to_string(frame.MuxSlot());
  for (int channel = 0; channel < kChannelCount; ++channel) {
    row += ',';
    if (frame.Carries(channel))
      row += ShortestNumber(frame.Values[static_cast<std::size_t>(channel)]);
  }
  row += ',' + QuotedCell(Latin1ToUtf8(frame.FrameText));
  row += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
  row += kCsvLineEnd;
  return row;
}

}  // namespace kestrovan

namespace kestrovan {

namespace {

std::string ChannelCell(const ChannelInfo& channel) {
  std::string cell = TrimmedName(channel);
  if (!channel.Unit.empty()) cell += " [" + channel.Unit + "]";
  return QuotedCell(Latin1ToUtf8(cell));
}

}  // namespace

std::string CsvOfFrames(const ChannelTable& channels, const std::vector<FrameRecord>& frames,
                        int count) {
  std::string csv = CsvHeader(channels);
  for (int n = 1; n <= count && static_cast<std::size_t>(n) < frames.size(); ++n) {
    csv += CsvRow(static_cast<std::uint64_t>(n), frames[static_cast<std::size_t>(n)]);
  }
  return csv;
}

std::string CsvOfChannels(const ChannelTable& channels, const std::vector<FrameRecord>& frames,
                          int count, const std::vector<int>& shownChannels) {
  std::string csv = "Frame,BusTime";
  for (int channel : shownChannels)
    csv += ',' + ChannelCell(channels[static_cast<std::size_t>(channel)]);
  csv += ",Whole frame";
  csv += kCsvLineEnd;
  for (int n = 1; n <= count && static_cast<std::size_t>(n) < frames.size(); ++n) {
    const FrameRecord& frame = frames[static_cast<std::size_t>(n)];
    csv += std::to_string(n) + ',' + std::to_string(frame.BusTime);
    for (int channel : shownChannels) {
      csv += ',';
      if (frame.Carries(channel))
        csv += ShortestNumber(frame.Values[static_cast<std::size_t>(channel)]);
    }
    csv += CheckFrameText(frame.FrameText).Whole() ? ",yes" : ",no";
    csv += kCsvLineEnd;
  }
  return csv;
}

}  // namespace kestrovan
