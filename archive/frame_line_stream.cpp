/*
 * Serves frame lines, built a batch at a time by FetchLines, as the bytes of a std::streambuf.
 */
#include "archive/frame_line_stream.h"

#include <utility>

#include "decoder/frame.h"

namespace kestrovan {

void FrameLineStream::AddFrameLine(std::string_view frameHex) {
  buffer_ += kFrameMarker;
  buffer_ += frameHex;
  buffer_ += '\n';
  ++frames_;
}

void FrameLineStream::Fail(std::string why) {
  failure_ = std::move(why);
  done_ = true;
}

FrameLineStream::int_type FrameLineStream::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // The get area is spent, so the buffer can be refilled; after EndOfFrames or Fail nothing is
  // fetched, and an empty buffer ends the stream.
  buffer_.clear();
  if (!done_) FetchLines();
  if (buffer_.empty()) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace kestrovan
