#include "decoder/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>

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

TEST(FrameLineReader, CrAtTheEndOfAChunkPairsWithTheLfOfTheNext) {
  const std::size_t chunk = 64 * 1024;
  std::string log = M + std::string(chunk - M.size() - 1, '0') + "\r\n" + M + "07";
  const ReadFrames frames = Read(log);
  ASSERT_EQ(frames.texts.size(), 2u);
  EXPECT_EQ(frames.texts[1], M + "07");
}

TEST(FrameLineReader, CutsOverlongFrameTextsAndSaysSo) {
  const std::string log = "prefix " + M + std::string(100, 'A') + "\n" + M + "01\n";
  const ReadFrames frames = Read(log, 40);
  ASSERT_EQ(frames.texts.size(), 2u);
  EXPECT_EQ(frames.texts[0], M + std::string(26, 'A'));
  EXPECT_EQ(frames.truncated, (std::vector<bool>{true, false}));
}

TEST(FrameLineReader, FindsAMarkerFarBehindTheLengthLimit) {
  const std::string log = std::string(300 * 1024, 'z') + M + "3C\n";
  EXPECT_EQ(Read(log, 64).texts, std::vector<std::string>{M + "3C"});
}

}  // namespace
}  // namespace kestrovan
