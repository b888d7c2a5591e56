#include "report/tlm_report.h"

#include <charconv>
#include <cstring>

#include "report/number_format.h"

namespace kestrovan {

namespace {

constexpr std::string_view kTitle = "Kestrovan-1 Telemetry Decoder";
constexpr std::string_view kCredit = "(c) Kestrovan-1 team 2009";  // 25 characters
constexpr std::string_view kBusTimeCaption = "BusTime           : ";
constexpr std::string_view kValueSeparator = " : ";

void AppendLineEnd(std::string& out) {
  out += kReportLineEnd;
}

void AppendRule(std::string& out, char c) {
  out.append(64, c);
  AppendLineEnd(out);
}

char* Write(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* WriteLineEnd(char* out) {
  return Write(out, kReportLineEnd);
}

// The bytes of a block beside its frame text and channel lines: the BusTime
// line, the empty lines and the closing rule.
constexpr std::size_t kBlockFrameLength =
    kReportLineEnd.size() * 6 + kBusTimeCaption.size() + 11 + 8 + kMaxBusTimeLength + 1 + 64;

// The most bytes a block's channel lines can take: every channel carried,
// every number at its longest.
std::size_t MaxChannelLinesLength(const ChannelTable& channels) {
  std::size_t length = 0;
  for (const ChannelInfo& info : channels) {
    length += info.Name.size() + info.Unit.size();
  }
  return length +
         channels.size() * (kValueSeparator.size() + kGeneralRoom + 1 + kReportLineEnd.size());
}

// The block, written at `out`, which has room for MaxBlockLength bytes.
char* WriteFrameBlock(char* out, const FrameRecord& frame, const ChannelTable& channels,
                      char decimalSeparator) {
  out = WriteLineEnd(Write(out, frame.FrameText));
  out = Write(out, kBusTimeCaption);
  out = std::to_chars(out, out + 11, frame.BusTime).ptr;
  out = Write(out, " sec   [");
  out = WriteBusTime(out, frame.BusTime);
  *out++ = ']';
  out = WriteLineEnd(WriteLineEnd(out));
  // The frame's channels in index order: its six rotating ones, a blank
  // line, then the six of every frame.
  const int slot = frame.MuxSlot();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (channel == kFirstFixedChannel) out = WriteLineEnd(out);
    const ChannelInfo& info = channels[static_cast<std::size_t>(channel)];
    if (!info.CarriedIn(slot)) continue;
    out = Write(Write(out, info.Name), kValueSeparator);
    out = WriteGeneral(out, frame.Values[static_cast<std::size_t>(channel)], decimalSeparator);
    *out++ = ' ';
    out = WriteLineEnd(Write(out, info.Unit));
  }
  std::memset(out, '-', 64);
  return WriteLineEnd(WriteLineEnd(out + 64));
}

std::size_t MaxBlockLength(const FrameRecord& frame, const ChannelTable& channels) {
  return frame.FrameText.size() + kBlockFrameLength + MaxChannelLinesLength(channels);
}

}  // namespace

std::string ReportHeader() {
  std::string out;
  out += kTitle;
  out.append(10, ' ');
  out += kCredit;
  AppendLineEnd(out);
  AppendRule(out, '=');
  AppendLineEnd(out);
  return out;
}

void AppendFrameBlock(std::string& out, const FrameRecord& frame, const ChannelTable& channels,
                      char decimalSeparator) {
  const std::size_t start = out.size();
  out.resize(start + MaxBlockLength(frame, channels));
  const char* end = WriteFrameBlock(out.data() + start, frame, channels, decimalSeparator);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendFrameBlock(TextBuffer& out, const FrameRecord& frame, const ChannelTable& channels,
                      char decimalSeparator) {
  char* room = out.Reserve(MaxBlockLength(frame, channels));
  out.Commit(WriteFrameBlock(room, frame, channels, decimalSeparator));
}

std::string FrameBlock(const FrameRecord& frame, const ChannelTable& channels,
                       char decimalSeparator) {
  std::string out;
  AppendFrameBlock(out, frame, channels, decimalSeparator);
  return out;
}

BytePath ReportPathFor(const BytePath& logPath) {
  const std::string& path = logPath.Bytes();
  const auto nameStart = path.find_last_of('/');
  const auto dot = path.find('.', nameStart == std::string::npos ? 0 : nameStart + 1);
  return BytePath(path.substr(0, dot) + ".tlm");
}

std::string FramesSavedText(std::uint64_t frames, std::string_view reportName) {
  return std::to_string(frames) + " frames saved to " + std::string(reportName);
}

}  // namespace kestrovan
