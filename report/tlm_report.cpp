#include "report/tlm_report.h"

#include <filesystem>
#include <system_error>

#include "report/number_format.h"

namespace kestrovan {

namespace {

constexpr std::string_view kTitle = "Kestrovan-1 Telemetry Decoder";
constexpr std::string_view kCredit = "(c) Kestrovan-1 team 2009";  // 25 characters

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += kReportLineEnd;
}

void AppendChannelLine(std::string& out, const FrameRecord& frame, const ChannelTable& channels,
                       int channel, char decimalSeparator) {
  const ChannelInfo& info = channels[static_cast<std::size_t>(channel)];
  out += info.Name;
  out += " : ";
  AppendGeneral(out, frame.Values[static_cast<std::size_t>(channel)], decimalSeparator);
  out += ' ';
  out += info.Unit;
  out += kReportLineEnd;
}

}  // namespace

std::string ReportHeader() {
  std::string out;
  AppendLine(out, std::string(kTitle) + std::string(10, ' ') + std::string(kCredit));
  AppendLine(out, std::string(64, '='));
  AppendLine(out, "");
  return out;
}

std::string FrameBlock(const FrameRecord& frame, const ChannelTable& channels,
                       char decimalSeparator) {
  std::string out;
  out.reserve(frame.FrameText.size() + 700);
  AppendLine(out, frame.FrameText);
  AppendLine(out, "BusTime           : " + std::to_string(frame.BusTime) + " sec   [" +
                      FormatBusTime(frame) + "]");
  AppendLine(out, "");
  for (int channel = frame.MuxSlot(); channel < kFirstFixedChannel; channel += 4) {
    AppendChannelLine(out, frame, channels, channel, decimalSeparator);
  }
  AppendLine(out, "");
  for (int channel = kFirstFixedChannel; channel < kChannelCount; ++channel) {
    AppendChannelLine(out, frame, channels, channel, decimalSeparator);
  }
  AppendLine(out, std::string(64, '-'));
  AppendLine(out, "");
  return out;
}

std::string ReportPathFor(const std::string& logPath) {
  const auto nameStart = logPath.find_last_of('/');
  const auto dot = logPath.find('.', nameStart == std::string::npos ? 0 : nameStart + 1);
  return logPath.substr(0, dot) + ".tlm";
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace kestrovan
