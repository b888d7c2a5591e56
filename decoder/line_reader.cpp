#include "decoder/line_reader.h"

#include <algorithm>
#include <cstring>

#include "decoder/frame.h"

namespace kestrovan {

namespace {
constexpr std::size_t kChunkSize = 64 * 1024;
}

FrameLineReader::FrameLineReader(std::istream& in, std::size_t maxFrameText)
    : in_(in), maxFrameText_(std::max(maxFrameText, kFrameMarker.size())), buffer_(kChunkSize) {}

bool FrameLineReader::FillBuffer() {
  if (atEnd_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  const auto got = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) readFailed_ = true;
  // A pipe hands over what it has; less than a block is not the end.
  if (got > 0 && !in_.bad()) in_.clear();
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  pos_ = 0;
  end_ = got;
  bytesRead_ += got;
  if (bytes_ != nullptr) bytes_->BytesRead(std::string_view(buffer_.data(), got));
  return true;
}

bool FrameLineReader::Next(FrameLine& line) {
  // `pending` holds the part of the current line that may still matter:
  // before the marker is found, at most the last (marker length - 1) bytes,
  // in case the marker straddles two chunks; after it, the frame text.
  std::string& pending = pending_;
  pending.clear();
  // The line's first bytes, and how many bytes of the line came before
  // `pending`'s first one (to find where the marker stands in the line).
  std::string& head = head_;
  head.clear();
  std::uint64_t lineLength = 0;
  bool found = false;
  bool truncated = false;
  // Where the current line began, once its first byte has been seen.
  std::uint64_t lineStart = bytesRead_ - (end_ - pos_);
  bool startKnown = false;

  for (;;) {
    if (pos_ == end_ && !FillBuffer()) {
      // End of the log: a last line without a line end still counts.
      if (found) {
        line.text.swap(pending);
        line.truncated = truncated;
        line.terminated = false;
        line.start = lineStart;
        line.head.assign(head);
        return true;
      }
      return false;
    }
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        completeBytes_ = bytesRead_ - (end_ - pos_);
        continue;
      }
    }
    if (!startKnown) {
      startKnown = true;
      lineStart = bytesRead_ - (end_ - pos_);
    }

    const char* chunk = buffer_.data() + pos_;
    const std::size_t available = end_ - pos_;
    // The nearer of CR and LF ends the line.
    const auto* lf = static_cast<const char*>(std::memchr(chunk, '\n', available));
    const auto* cr = static_cast<const char*>(
        std::memchr(chunk, '\r', lf ? static_cast<std::size_t>(lf - chunk) : available));
    const char* lineEnd = cr ? cr : lf;
    const std::size_t pieceLength = lineEnd ? static_cast<std::size_t>(lineEnd - chunk) : available;

    if (lineEnd && lineLength == 0) {
      // The whole line lies in the chunk (nearly every line): taken from there.
      const std::string_view whole(chunk, pieceLength);
      const auto markerPos = whole.find(kFrameMarker);
      pos_ += pieceLength;
      skipLineFeed_ = buffer_[pos_] == '\r';
      ++pos_;
      completeBytes_ = bytesRead_ - (end_ - pos_);
      if (markerPos == std::string_view::npos) {
        if (otherLines_ != nullptr) otherLines_->OtherLine(whole.substr(0, kLineHeadLength));
        startKnown = false;
        continue;
      }
      const std::string_view text = whole.substr(markerPos);
      line.text.assign(text.substr(0, maxFrameText_));
      line.truncated = text.size() > maxFrameText_;
      line.terminated = true;
      line.start = lineStart;
      line.head.assign(whole.substr(0, std::min(markerPos, kLineHeadLength)));
      return true;
    }

    if (head.size() < kLineHeadLength && !found) {
      head.append(chunk, std::min(kLineHeadLength - head.size(), pieceLength));
    }
    if (found) {
      const std::size_t room = maxFrameText_ - pending.size();
      pending.append(chunk, std::min(room, pieceLength));
      truncated = truncated || pieceLength > room;
    } else {
      const std::uint64_t pendingStart = lineLength - pending.size();
      pending.append(chunk, pieceLength);
      const auto markerPos = pending.find(kFrameMarker);
      if (markerPos != std::string::npos) {
        found = true;
        head.resize(std::min<std::uint64_t>(head.size(), pendingStart + markerPos));
        pending.erase(0, markerPos);
        if (pending.size() > maxFrameText_) {
          pending.resize(maxFrameText_);
          truncated = true;
        }
      } else if (pending.size() >= kFrameMarker.size()) {
        pending.erase(0, pending.size() - (kFrameMarker.size() - 1));
      }
    }

    lineLength += pieceLength;
    pos_ += pieceLength;
    if (lineEnd) {
      skipLineFeed_ = buffer_[pos_] == '\r';
      ++pos_;
      completeBytes_ = bytesRead_ - (end_ - pos_);
      if (found) {
        line.text.swap(pending);
        line.truncated = truncated;
        line.terminated = true;
        line.start = lineStart;
        line.head.assign(head);
        return true;
      }
      if (otherLines_ != nullptr) otherLines_->OtherLine(head);
      pending.clear();
      head.clear();
      lineLength = 0;
      startKnown = false;
    }
  }
}

}  // namespace kestrovan
