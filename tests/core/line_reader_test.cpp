#include "decoder/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string_view>

namespace kestrovan {
namespace {

struct ReadFrames {
  std::vector<std::string> texts;
  std::vector<bool> truncated;
};

ReadFrames Read(const std::string& log, std::size_t limit = kMaxFrameTextLength) {
  std::istringstream in(log);
  FrameLineReader reader(in, limit);
  ReadFrames result;
  FrameLine line;
  while (reader.Next(line)) {
    result.texts.push_back(line.text);
    result.truncated.push_back(line.truncated);
  }
  return result;
}

const std::string M = "kestrovan.org ";

struct EndingCase {
  const char* name;
  std::string log;
  std::vector<std::string> frames;
};

TEST(FrameLineReader, SplitsLinesAtEveryKindOfLineEnd) {
  const EndingCase cases[] = {
      EndingCase{"CrLf", M + "01\r\n" + M + "02\r\n", {M + "01", M + "02"}},
      EndingCase{"Lf", M + "01\n" + M + "02\n", {M + "01", M + "02"}},
      EndingCase{"LoneCr", M + "01\r" + M + "02\r", {M + "01", M + "02"}},
      EndingCase{"Mixed",
                 M + "01\r" + M + "02\n\n" + M + "03\r\n\r" + M + "04",
                 {M + "01", M + "02", M + "03", M + "04"}},
      EndingCase{"NoFinalLineEnd", "# log\r\n" + M + "05", {M + "05"}},
      EndingCase{"Empty", "", {}},
      EndingCase{"OnlyLineEnds", "\r\n\n\r\r", {}},
      EndingCase{"NoMarker", "# pass 1\r\nAPRS beacon\r\nkestrovan.org\r\n", {}},
      EndingCase{"MarkerAtLineEnd", "x " + M + "\r\n", {M}},
      EndingCase{"NulBytes",
                 std::string("\0\0 ", 3) + M + std::string("A\0B", 3) + "\n",
                 {M + std::string("A\0B", 3)}}};
  for (const EndingCase& c : cases) EXPECT_EQ(Read(c.log).texts, c.frames) << c.name;
}

TEST(FrameLineReader, CutsEachLineAtItsFirstMarker) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"10:14:00 RX> " + M + "3C00", {M + "3C00"}},
      {M + "01 " + M + "02", {M + "01 " + M + "02"}},
      {"Kestrovan.org 3C00", {}},
      {"KESTROVAN.ORG 3C00", {}},
      {"kestrovan.org3C00", {}},
      {"kestrovan.or g 3C00", {}},
  };
  for (const auto& [line, frames] : cases) EXPECT_EQ(Read(line + "\r\n").texts, frames) << line;
}

TEST(FrameLineReader, FindsLinesAcrossChunkBoundaries) {
  // The reader works in 64 KiB chunks: put a marker, a CR LF pair and a
  // frame text astride the first boundary.
  const std::size_t chunk = 64 * 1024;
  std::string log(chunk - 5, 'x');
  log += M + "3C\r\n";  // marker straddles the boundary
  log += std::string(chunk - 2 - log.size() % chunk, '#') + "\r\n" + M + "01\n";
  const ReadFrames frames = Read(log);
  EXPECT_EQ(frames.texts, (std::vector<std::string>{M + "3C", M + "01"}));
}

TEST(FrameLineReader, FindsAMarkerAtEveryOffsetAroundTheChunkBoundary) {
  // Before the marker is found the reader keeps only the tail of a chunk
  // that could start one; a marker cut anywhere by the boundary must survive.
  const std::size_t chunk = 64 * 1024;
  for (int offset = -20; offset <= 20; ++offset) {
    SCOPED_TRACE("marker starts at boundary " + std::to_string(offset));
    const std::string log = std::string(chunk + offset, 'x') + M + "3C\n";
    EXPECT_EQ(Read(log).texts, std::vector<std::string>{M + "3C"});
  }
}

TEST(FrameLineReader, CrAtTheEndOfAChunkPairsWithTheLfOfTheNext) {
  const std::size_t chunk = 64 * 1024;
  std::string log = M + std::string(chunk - M.size() - 1, '0') + "\r\n" + M + "07";
  const ReadFrames frames = Read(log);
  ASSERT_EQ(frames.texts.size(), 2u);
  EXPECT_EQ(frames.texts[1], M + "07");
}

// Every line's first bytes, in log order: a frame line's text before its
// marker, another line's beginning; "F:" or "O:" says which.
class HeadsHeard final : public OtherLineListener {
 public:
  void OtherLine(std::string_view head) override { heads.push_back("O:" + std::string(head)); }
  std::vector<std::string> heads;
};

std::vector<std::string> Heads(const std::string& log) {
  std::istringstream in(log);
  FrameLineReader reader(in);
  HeadsHeard heard;
  reader.SetOtherLineListener(&heard);
  FrameLine line;
  while (reader.Next(line)) heard.heads.push_back("F:" + line.head);
  return heard.heads;
}

TEST(FrameLineReader, HandsOnAtMostTheFirst256BytesOfEveryLine) {
  const std::size_t chunk = 64 * 1024;
  const std::string longHead(300, 'h');
  const std::string cut = longHead.substr(0, kLineHeadLength);
  const std::string filler(kLineHeadLength, '#');
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> heads;
  };
  const Case cases[] = {
      {"short heads",
       "12:00 " + M + "01\r\n# pass\r\n" + M + "02\n",
       {"F:12:00 ", "O:# pass", "F:"}},
      {"long heads", longHead + M + "01\n" + longHead + "\n", {"F:" + cut, "O:" + cut}},
      {"a head of exactly 256 bytes", cut + M + "01\n" + cut + "\n", {"F:" + cut, "O:" + cut}},
      // The second line of each begins before a chunk boundary and ends after it.
      {"long heads across a chunk boundary",
       std::string(chunk - 100, '#') + "\n" + longHead + M + "01\n" + longHead + "\n",
       {"O:" + filler, "F:" + cut, "O:" + cut}},
      {"a long other line across a chunk boundary",
       std::string(chunk - 100, '#') + "\n" + longHead + "\n" + M + "01\n",
       {"O:" + filler, "O:" + cut, "F:"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Heads(c.log), c.heads) << c.name;
}

TEST(FrameLineReader, CutsOverlongFrameTextsAndSaysSo) {
  const std::string log = "prefix " + M + std::string(100, 'A') + "\n" + M + "01\n";
  const ReadFrames frames = Read(log, 40);
  ASSERT_EQ(frames.texts.size(), 2u);
  EXPECT_EQ(frames.texts[0], M + std::string(26, 'A'));
  EXPECT_EQ(frames.truncated, (std::vector<bool>{true, false}));
}

TEST(FrameLineReader, ATextExactlyAtTheLimitIsWholeAndOneByteMoreIsCut) {
  const std::size_t chunk = 64 * 1024;
  struct Case {
    const char* name;
    std::size_t limit;
    std::size_t markerAt;  // where the frame text starts in the log
    std::size_t length;    // of the frame text, marker included
    const char* lineEnd;
    bool cut;
  };
  const Case cases[] = {
      {"one chunk, under", 40, 7, 39, "\n", false},
      {"one chunk, at", 40, 7, 40, "\n", false},
      {"one chunk, over", 40, 7, 41, "\n", true},
      {"one chunk, at, last line", 40, 7, 40, "", false},
      {"one chunk, over, last line", 40, 7, 41, "", true},
      // The text fills the first chunk; its line end comes with the next.
      {"fills the chunk, under", chunk, 0, chunk - 1, "\r\n", false},
      {"fills the chunk, at", chunk, 0, chunk, "\r\n", false},
      {"fills the chunk, over", chunk, 0, chunk + 1, "\r\n", true},
      // The marker is found in the first chunk, the rest of the text comes
      // with the second.
      {"across the boundary, at", chunk, 1000, chunk, "\n", false},
      {"across the boundary, over", chunk, 1000, chunk + 1, "\n", true},
      {"across the boundary, at, last line", chunk, 1000, chunk, "", false},
      {"across the boundary, over, last line", chunk, 1000, chunk + 1, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = M + std::string(c.length - M.size(), 'A');
    const bool lastLine = std::string_view(c.lineEnd).empty();
    // A short frame after it must not inherit the cut.
    const std::string log =
        std::string(c.markerAt, ' ') + text + c.lineEnd + (lastLine ? "" : M + "01\n");
    const ReadFrames frames = Read(log, c.limit);
    ASSERT_EQ(frames.texts.size(), lastLine ? 1u : 2u);
    EXPECT_EQ(frames.texts[0], text.substr(0, c.limit));
    EXPECT_EQ(frames.truncated[0], c.cut);
    if (!lastLine) {
      EXPECT_FALSE(frames.truncated[1]);
    }
  }
}

TEST(FrameLineReader, FindsAMarkerFarBehindTheLengthLimit) {
  const std::string log = std::string(300 * 1024, 'z') + M + "3C\n";
  EXPECT_EQ(Read(log, 64).texts, std::vector<std::string>{M + "3C"});
}

// Serves a log in small pieces, then fails the way a disk read error does:
// the buffer throws, and the stream turns bad.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string bytes, std::size_t failAt)
      : bytes_(std::move(bytes)), failAt_(std::min(failAt, bytes_.size())) {}

 protected:
  int_type underflow() override {
    if (served_ == failAt_) throw std::ios_base::failure("read error");
    char* begin = bytes_.data() + served_;
    const std::size_t piece = std::min<std::size_t>(4096, failAt_ - served_);
    setg(begin, begin, begin + piece);
    served_ += piece;
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string bytes_;
  std::size_t failAt_;
  std::size_t served_ = 0;
};

TEST(FrameLineReader, AStreamThatFailsMidLogIsReportedAsAReadFailure) {
  const std::size_t chunk = 64 * 1024;
  std::string log;
  std::vector<std::string> frames;
  std::vector<std::size_t> frameEnds;  // the offset just past each frame's line end
  for (int i = 0; log.size() < 3 * chunk; ++i) {
    frames.push_back(M + std::to_string(i));
    log += frames.back() + "\n";
    frameEnds.push_back(log.size());
  }
  auto framesBefore = [&frameEnds](std::size_t offset) {
    return static_cast<std::size_t>(std::upper_bound(frameEnds.begin(), frameEnds.end(), offset) -
                                    frameEnds.begin());
  };

  // Read whole, the log ends normally.
  {
    std::istringstream in(log);
    FrameLineReader reader(in);
    FrameLine line;
    std::size_t count = 0;
    while (reader.Next(line)) ++count;
    EXPECT_EQ(count, frames.size());
    EXPECT_FALSE(reader.ReadFailed());
  }

  for (const std::size_t failAt : {std::size_t{0}, std::size_t{1000}, chunk, chunk + chunk / 3}) {
    SCOPED_TRACE("fails after " + std::to_string(failAt) + " bytes");
    FailingBuffer buffer(log, failAt);
    std::istream in(&buffer);
    FrameLineReader reader(in);
    std::vector<std::string> texts;
    FrameLine line;
    while (reader.Next(line)) texts.push_back(line.text);
    EXPECT_TRUE(reader.ReadFailed());
    EXPECT_FALSE(reader.Next(line));  // it does not try again
    // Every frame of the chunks read in full comes out, in order; nothing
    // from after the failure does.
    const std::size_t whole = framesBefore(failAt / chunk * chunk);
    ASSERT_GE(texts.size(), whole);
    EXPECT_LE(texts.size(), framesBefore(failAt) + 1);
    EXPECT_TRUE(std::equal(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(whole),
                           texts.begin()));
  }
}

}  // namespace
}  // namespace kestrovan
