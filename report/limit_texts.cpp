/*
 * Builds the limits texts both programs show and write: verdicts, frame notes, followed-log and
 * summary lines, chart labels, the violations CSV and the frames-CSV limits cell. Values go
 * through FormatDisplayValueWithUnit, while limits and CSV numbers use the report's general number
 * form. Channel labels and every "; label level side" cell fragment are built once in
 * function-local statics and reused. A frame's limits cell therefore only joins cached strings for
 * the channels flagged in its bitmask. The Add functions splice the limits cell in front of a
 * line's CR LF.
 */
#include "report/limit_texts.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "decoder/column_names.h"
#include "decoder/latin1_text.h"
#include "decoder/utc_time.h"
#include "report/display_value.h"
#include "report/number_format.h"

namespace kestrovan {

namespace {

const ChannelInfo& Info(int channel) {
  return DefaultChannels()[static_cast<std::size_t>(channel)];
}

// The labels, made once: the CSV's limits cell names channels in every frame
// beyond its limits.
const std::string& Label(int channel) {
  // The table is built on the first call and kept for the program's life, so a returned reference
  // stays valid and callers may hold it.
  static const std::array<std::string, kChannelCount> kLabels = [] {
    std::array<std::string, kChannelCount> labels;
    for (int c = 0; c < kChannelCount; ++c)
      labels[static_cast<std::size_t>(c)] = ChannelLabel(Info(c));
    return labels;
  }();
  return kLabels[static_cast<std::size_t>(channel)];
}

std::string UnitSuffix(int channel) {
  const ChannelInfo& info = Info(channel);
  return info.Unit.empty() ? std::string() : ' ' + Latin1ToUtf8(info.Unit);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    // Only ASCII a to z are raised; other bytes, including UTF-8 sequences, pass through
    // unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return out;
}

// "0 or 1", "0, 1 or 2": the expected values of a status channel.
std::string ExpectedList(int channel, const std::vector<double>& expected, char separator) {
  std::string list;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The last gap gets " or " and the others ", ". For {0, 1, 2}, i = 1 adds ", " and i = 2 adds
    // " or ". One value gets no separator, and an empty list gives an empty string.
    if (i > 0) list += i + 1 == expected.size() ? " or " : ", ";
    list += FormatDisplayValue(channel, expected[i], separator);
  }
  return list;
}

void AppendCount(std::string& out, std::uint64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void AppendNumberCell(std::string& out, double value) {
  // NaN is the only value unequal to itself, so a NaN worst value or limit leaves the cell empty.
  // CSV numbers always use '.'.
  if (value == value) AppendGeneral(out, value, '.');
}

}  // namespace

std::string VerdictText(const LimitSet& limits, int channel, double value, const Verdict& verdict,
                        char decimalSeparator) {
  // A value within its limits returns an empty string at once, so callers can test the result for
  // emptiness.
  if (verdict.Severity == Level::Within) return {};
  std::string text = Upper(LevelName(verdict.Severity)) + ' ' +
                     std::string(SideName(verdict.Direction)) + ": " +
                     FormatDisplayValueWithUnit(channel, value, decimalSeparator);
  // An unexpected verdict lists the channel's allowed values from the limit set. A high or low
  // verdict names the crossed limit in the general form, with the unit.
  if (verdict.Direction == Side::Unexpected) {
    text += ", expected " +
            ExpectedList(channel, limits.Channels[static_cast<std::size_t>(channel)].Expected,
                         decimalSeparator);
  } else {
    text += verdict.Direction == Side::High ? " above " : " below ";
    text += FormatGeneral(verdict.Limit, decimalSeparator) + UnitSuffix(channel);
  }
  text +=
      " (" + limits.FileName + ", " + ChannelColumnNames()[static_cast<std::size_t>(channel)] + ")";
  return text;
}

std::string FrameLimitsNote(std::uint64_t frameNumber, const FrameRecord& frame,
                            const std::array<Verdict, kChannelCount>& verdicts,
                            char decimalSeparator) {
  // Severity indexes the counts, so each Level must fit in 0..2. max picks the worst, so Red must
  // order above Yellow, and Yellow above Within.
  std::array<int, 3> count{};
  Level worst = Level::Within;
  for (const Verdict& v : verdicts) {
    ++count[static_cast<std::size_t>(v.Severity)];
    worst = std::max(worst, v.Severity);
  }
  std::string note = "Frame " + std::to_string(frameNumber) + ": ";
  if (worst == Level::Within) return note + "every value within limits";
  // Red is written first. Only the worst level lists its channels with their values; the other
  // level shows just its count, e.g. "1 red (Battery Voltage 8.71 V), 2 yellow".
  for (const Level level : {Level::Red, Level::Yellow}) {
    const int n = count[static_cast<std::size_t>(level)];
    if (n == 0) continue;
    // The comma is needed only when a red part precedes the yellow one.
    if (level == Level::Yellow && worst == Level::Red) note += ", ";
    note += std::to_string(n) + ' ' + std::string(LevelName(level));
    if (level != worst) continue;
    note += " (";
    bool first = true;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (verdicts[static_cast<std::size_t>(channel)].Severity != level) continue;
      if (!first) note += ", ";
      first = false;
      note += ChannelLabel(Info(channel)) + ' ' +
              FormatDisplayValueWithUnit(channel, frame.Values[static_cast<std::size_t>(channel)],
                                         decimalSeparator);
    }
    note += ')';
  }
  return note;
}

std::string EpisodeOpenedText(std::uint64_t frameNumber, int channel, double value,
                              const Verdict& verdict, char decimalSeparator) {
  std::string text = "frame " + std::to_string(frameNumber) + ": " + ChannelLabel(Info(channel)) +
                     ' ' + FormatDisplayValueWithUnit(channel, value, decimalSeparator) + ' ' +
                     std::string(LevelName(verdict.Severity)) + ' ' +
                     std::string(SideName(verdict.Direction));
  if (verdict.Direction != Side::Unexpected) {
    text += verdict.Direction == Side::High ? " (above " : " (below ";
    text += FormatGeneral(verdict.Limit, decimalSeparator) + ')';
  }
  return text;
}

std::string LimitsSummaryText(const EpisodeCounts& counts) {
  const auto plural = [](std::uint64_t n) { return n == 1 ? "" : "s"; };
  std::string text = "limits: ";
  // The plural follows the total: 2 red and 5 yellow give "episodes", while 1 red and 0 yellow
  // give "episode".
  const std::uint64_t episodes = counts.Red + counts.Yellow;
  if (episodes == 0) {
    text += "every value within limits";
  } else {
    // A level without episodes is left out: "1 red episode", not "1 red and 0 yellow".
    if (counts.Red > 0) text += std::to_string(counts.Red) + " red";
    if (counts.Red > 0 && counts.Yellow > 0) text += " and ";
    if (counts.Yellow > 0) text += std::to_string(counts.Yellow) + " yellow";
    text += std::string(" episode") + plural(episodes) + " in " + std::to_string(counts.Channels) +
            " channel" + plural(static_cast<std::uint64_t>(counts.Channels));
  }
  // Frames that are not whole are reported even when no episode was found.
  if (counts.NotWhole > 0) {
    text += "; " + std::to_string(counts.NotWhole) + " frame" + plural(counts.NotWhole) +
            " not whole, not judged";
  }
  return text;
}

std::string LimitLineText(int channel, Level level, Side side, double value,
                          char decimalSeparator) {
  return Label(channel) + ' ' + std::string(LevelName(level)) + ' ' + std::string(SideName(side)) +
         ' ' + FormatDisplayValueWithUnit(channel, value, decimalSeparator);
}

std::string PendingValueText(const PendingValue& pending) {
  return "beyond " + std::string(LevelName(pending.What.Severity)) + ' ' +
         std::string(SideName(pending.What.Direction)) + ", " + std::to_string(pending.Place) +
         " of " + std::to_string(pending.Persistence) + " frames for persistence";
}

std::string ViolationsCsvHeader() {
  return "Channel,Level,Side,First frame,Last frame,Frames,First BusTime,Last BusTime,"
         "First received (UTC),Last received (UTC),Worst value,Limit\r\n";
}

void AppendViolationRow(std::string& out, const Episode& e) {
  out += ChannelColumnNames()[static_cast<std::size_t>(e.Channel)];
  out += ',';
  out += LevelName(e.Severity);
  out += ',';
  out += SideName(e.Direction);
  // to_chars writes the episode counts, so no locale affects them.
  for (const std::uint64_t n : {e.FirstFrame, e.LastFrame, e.Frames}) {
    out += ',';
    AppendCount(out, n);
  }
  for (const std::int32_t t : {e.FirstBusTime, e.LastBusTime}) {
    out += ',';
    out += std::to_string(t);
  }
  // Receive times are "YYYY-MM-DDTHH:MM:SSZ": nothing to quote.
  for (const std::optional<UtcSeconds>& t : {e.FirstReceived, e.LastReceived}) {
    out += ',';
    // A missing receive time leaves an empty cell between the commas.
    if (t) out += FormatUtc(*t);
  }
  out += ',';
  AppendNumberCell(out, e.WorstValue);
  out += ',';
  AppendNumberCell(out, e.Limit);
  out += "\r\n";
}

namespace {

// "; Battery Voltage red high" for every channel, level and side, made once:
// the cell of a frame beyond its limits is a few of them joined.
const std::string& CellPart(int channel, Level level, Side side) {
  // Three slots per level and per side give a flat index of (channel * 3 + level) * 3 + side. The
  // Within level's slots are never filled and stay empty strings.
  constexpr std::size_t kLevels = 3;
  constexpr std::size_t kSides = 3;
  static const std::vector<std::string> kParts = [] {
    std::vector<std::string> parts(kChannelCount * kLevels * kSides);
    for (int c = 0; c < kChannelCount; ++c) {
      for (const Level l : {Level::Yellow, Level::Red}) {
        for (const Side d : {Side::Low, Side::High, Side::Unexpected}) {
          parts[(static_cast<std::size_t>(c) * kLevels + static_cast<std::size_t>(l)) * kSides +
                static_cast<std::size_t>(d)] =
              "; " + Label(c) + ' ' + std::string(LevelName(l)) + ' ' + std::string(SideName(d));
        }
      }
    }
    return parts;
  }();
  return kParts[(static_cast<std::size_t>(channel) * kLevels + static_cast<std::size_t>(level)) *
                    kSides +
                static_cast<std::size_t>(side)];
}

}  // namespace

void AppendFrameLimitsCell(std::string& out, const std::array<Verdict, kChannelCount>& verdicts,
                           bool judged) {
  // Bit k is set for each channel k beyond its limits. This overload scans all channels, while the
  // other only visits set bits.
  std::uint32_t beyond = 0;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (verdicts[static_cast<std::size_t>(channel)].Severity != Level::Within) {
      beyond |= 1U << channel;
    }
  }
  AppendFrameLimitsCell(out, verdicts, judged, beyond);
}

void AppendFrameLimitsCell(std::string& out, const std::array<Verdict, kChannelCount>& verdicts,
                           bool judged, std::uint32_t beyond) {
  if (!judged) {
    out += "not judged";
    return;
  }
  if (beyond == 0) {
    out += "within";
    return;
  }
  Level worst = Level::Within;
  // left &= left - 1 clears the lowest set bit, and countr_zero gives its channel. For example,
  // beyond = 0b101 visits channels 0 and 2, then stops.
  for (std::uint32_t left = beyond; left != 0; left &= left - 1) {
    worst = std::max(worst, verdicts[static_cast<std::size_t>(std::countr_zero(left))].Severity);
  }
  // The cell starts with the worst level among the flagged channels.
  out += worst == Level::Red ? std::string_view("red:") : std::string_view("yellow:");
  std::size_t skip = 1;  // the first part goes without its ';' but with the blank after ':'
  for (std::uint32_t left = beyond; left != 0; left &= left - 1) {
    const int channel = std::countr_zero(left);
    const Verdict& v = verdicts[static_cast<std::size_t>(channel)];
    const std::string& part = CellPart(channel, v.Severity, v.Direction);
    // For the first part, "; Battery Voltage red high" minus its ';' gives "red: Battery Voltage
    // red high". Later parts keep "; " as their separator.
    out.append(part.data() + skip, part.size() - skip);
    skip = 0;
  }
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Only an exact trailing CR LF is removed. A line without one is left whole, and the new cell
// follows its last character.
void CutLineEnd(std::string& line) {
  if (line.ends_with(kLineEnd)) line.resize(line.size() - kLineEnd.size());
}

}  // namespace

void AddLimitsColumnTitle(std::string& header) {
  // The line end is cut and put back, so the new column sits last, before CR LF, and the header
  // keeps a single line end.
  CutLineEnd(header);
  header += ',';
  header += kLimitsCsvTitle;
  header += kLineEnd;
}

void AddFrameLimitsCell(std::string& row, const std::array<Verdict, kChannelCount>& verdicts,
                        bool judged) {
  // This is the same splice as the header's: the row must end in CR LF for the cell to land inside
  // the line.
  CutLineEnd(row);
  row += ',';
  AppendFrameLimitsCell(row, verdicts, judged);
  row += kLineEnd;
}

void AddFrameLimitsCell(std::string& row, const std::array<Verdict, kChannelCount>& verdicts,
                        bool judged, std::uint32_t beyond) {
  CutLineEnd(row);
  row += ',';
  AppendFrameLimitsCell(row, verdicts, judged, beyond);
  row += kLineEnd;
}

}  // namespace kestrovan
