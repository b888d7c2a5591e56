#include "report/tlm_report.h"

#include <charconv>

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

void AppendChannelLine(std::string& out, const FrameRecord& frame, const ChannelTable& channels,
                       int channel, char decimalSeparator) {
  const ChannelInfo& info = channels[static_cast<std::size_t>(channel)];
  out += info.Name;
  out += kValueSeparator;
  AppendGeneral(out, frame.Values[static_cast<std::size_t>(channel)], decimalSeparator);
  out += ' ';
  out += info.Unit;
  AppendLineEnd(out);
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
  out += frame.FrameText;
  AppendLineEnd(out);
  out += kBusTimeCaption;
  char number[16];
  out.append(number, std::to_chars(number, number + sizeof number, frame.BusTime).ptr);
  out += " sec   [";
  AppendBusTime(out, frame.BusTime);
  out += ']';
  AppendLineEnd(out);
  AppendLineEnd(out);
  // The frame's channels in index order: its six rotating ones, a blank
  // line, then the six of every frame.
  const int slot = frame.MuxSlot();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (channel == kFirstFixedChannel) AppendLineEnd(out);
    if (channels[static_cast<std::size_t>(channel)].CarriedIn(slot)) {
      AppendChannelLine(out, frame, channels, channel, decimalSeparator);
    }
  }
  AppendRule(out, '-');
  AppendLineEnd(out);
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
