#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// A real frame text is about 64 characters; anything beyond this limit is
// junk that is dropped (and counted) so that no line can exhaust memory.
inline constexpr std::size_t kMaxFrameTextLength = 64 * 1024;
// How much of a line's beginning is kept for those who read more than frames
// from it (a station's logger writes when it received a frame there).
inline constexpr std::size_t kLineHeadLength = 256;

struct FrameLine {
  std::string text;         // from the marker to the line's end, at most the limit
  bool truncated = false;   // the line went on beyond the limit
  bool terminated = true;   // false: the last line of the log, without a line end (yet)
  std::uint64_t start = 0;  // where the line begins, in bytes from where reading began
  // The text before the marker, at most kLineHeadLength bytes of it.
  std::string head;
};

// Hears the beginning (at most kLineHeadLength bytes) of every line of the
// log that is not a frame line, as the reader passes it.
class OtherLineListener {
 public:
  virtual ~OtherLineListener() = default;
  virtual void OtherLine(std::string_view head) = 0;
};

// Hears every byte of the log, in order, as it is read (before the lines
// the bytes hold are handed out).
class ByteListener {
 public:
  virtual ~ByteListener() = default;
  virtual void BytesRead(std::string_view bytes) = 0;
};

// Streams a log and hands out its frame lines, in order. The log is read as
// bytes (Latin-1 text); lines end at CR LF, LF or a lone CR, and a last line
// without an end counts. Memory stays bounded whatever the line lengths: a
// line is searched for the marker as it streams past, and only the frame
// text (up to the limit) is kept.
class FrameLineReader {
 public:
  explicit FrameLineReader(std::istream& in, std::size_t maxFrameText = kMaxFrameTextLength);

  // Lines without the marker go to `listener` (none by default).
  void SetOtherLineListener(OtherLineListener* listener) { otherLines_ = listener; }
  void SetByteListener(ByteListener* listener) { bytes_ = listener; }

  // The next frame line; false at the end of the log or on a read error.
  bool Next(FrameLine& line);

  std::uint64_t BytesRead() const { return bytesRead_; }
  // The bytes up to the end of the last line end read: where the lines that
  // are whole so far stop (a logger may still be writing the next one).
  std::uint64_t CompleteBytes() const { return completeBytes_; }
  // The stream failed before its end (a read error, not the end of the file).
  bool ReadFailed() const { return readFailed_; }

 private:
  bool FillBuffer();

  std::istream& in_;
  std::size_t maxFrameText_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool skipLineFeed_ = false;  // the last line ended in CR: a following LF belongs to it
  bool atEnd_ = false;
  bool readFailed_ = false;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t completeBytes_ = 0;
  OtherLineListener* otherLines_ = nullptr;
  ByteListener* bytes_ = nullptr;
  std::string head_;     // the current line's first bytes (kept to reuse its memory)
  std::string pending_;  // what of the current line may still matter (likewise)
};

}  // namespace kestrovan
