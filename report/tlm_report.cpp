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

char* WriteText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* WriteLineEnd(char* out) {
  return WriteText(out, kReportLineEnd);
}

// The bytes of a block beside its frame text and channel lines: the BusTime
// line, the empty lines and the closing rule.
constexpr std::size_t kBlockFrameLength =
    kReportLineEnd.size() * 6 + kBusTimeCaption.size() + 11 + 8 + kMaxBusTimeLength + 1 + 64;

// Captions and line endings are copied in pieces of these sizes.
constexpr std::size_t kCaptionPiece = 32;
constexpr std::size_t kEndingPiece = 16;

// `text` padded with blanks to at least `piece` bytes.
std::string Padded(std::string text, std::size_t piece) {
  if (text.size() < piece) text.resize(piece, ' ');
  return text;
}

// Copies `text` whole: a piece of fixed size (the compiler's few moves), or
// all of a longer one.
template <std::size_t piece>
char* WritePiece(char* out, const std::string& text, std::size_t length) {
  if (text.size() == piece) {
    std::memcpy(out, text.data(), piece);
  } else {
    std::memcpy(out, text.data(), text.size());
  }
  return out + length;
}

}  // namespace

FrameBlockWriter::FrameBlockWriter(const ChannelTable& channels, char decimalSeparator)
    : channels_(channels), decimalSeparator_(decimalSeparator) {
  for (std::size_t channel = 0; channel < lines_.size(); ++channel) {
    const ChannelInfo& info = channels[channel];
    LinePieces& line = lines_[channel];
    const std::string caption = info.Name + std::string(kValueSeparator);
    const std::string ending = " " + info.Unit + std::string(kReportLineEnd);
    line.Caption = Padded(caption, kCaptionPiece);
    line.CaptionLength = caption.size();
    line.Ending = Padded(ending, kEndingPiece);
    line.EndingLength = ending.size();
    maxChannelLines_ += line.Caption.size() + kGeneralRoom + line.Ending.size();
  }
}

std::size_t FrameBlockWriter::MaxLength(const FrameRecord& frame) const {
  return frame.FrameText.size() + kBlockFrameLength + maxChannelLines_;
}

// The block, written at `out`, which has room for MaxLength bytes.
char* FrameBlockWriter::Write(char* out, const FrameRecord& frame) const {
  out = WriteLineEnd(WriteText(out, frame.FrameText));
  out = WriteText(out, kBusTimeCaption);
  out = std::to_chars(out, out + 11, frame.BusTime).ptr;
  out = WriteText(out, " sec   [");
  out = WriteBusTime(out, frame.BusTime);
  *out++ = ']';
  out = WriteLineEnd(WriteLineEnd(out));
  // The frame's channels in index order: its six rotating ones, a blank
  // line, then the six of every frame.
  const int slot = frame.MuxSlot();
  for (std::size_t channel = 0; channel < lines_.size(); ++channel) {
    if (channel == static_cast<std::size_t>(kFirstFixedChannel)) out = WriteLineEnd(out);
    if (!channels_[channel].CarriedIn(slot)) continue;
    const LinePieces& line = lines_[channel];
    out = WritePiece<kCaptionPiece>(out, line.Caption, line.CaptionLength);
    out = WriteGeneral(out, frame.Values[channel], decimalSeparator_);
    out = WritePiece<kEndingPiece>(out, line.Ending, line.EndingLength);
  }
  std::memset(out, '-', 64);
  return WriteLineEnd(WriteLineEnd(out + 64));
}

void FrameBlockWriter::Append(TextBuffer& out, const FrameRecord& frame) const {
  char* room = out.Reserve(MaxLength(frame));
  out.Commit(Write(room, frame));
}

void FrameBlockWriter::Append(std::string& out, const FrameRecord& frame) const {
  const std::size_t start = out.size();
  out.resize(start + MaxLength(frame));
  const char* end = Write(out.data() + start, frame);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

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
  FrameBlockWriter(channels, decimalSeparator).Append(out, frame);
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
