// The decode loop tells its listeners each line's beginning, so the archive
// learns receive times in the same pass that decodes the frames.
#include <gtest/gtest.h>

#include <sstream>

#include "decoder/line_reader.h"
#include "decoder/log_decoder.h"

namespace kestrovan {
namespace {

class HeadRecorder final : public DecodeObserver {
 public:
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t, const FrameRecord&) override { heads.push_back("F"); }
  void Finished() override {}
  void LineHead(std::string_view head, bool frameLine) override {
    heads.push_back((frameLine ? "frame:" : "other:") + std::string(head));
  }
  std::vector<std::string> heads;
};

std::vector<std::string> Heads(const std::string& log) {
  std::istringstream in(log);
  LogInput input;
  input.Adopt(in, BytePath("log"));
  HeadRecorder recorder;
  DecodeObserver* observers[] = {&recorder};
  DecodeLog(input, observers);
  return recorder.heads;
}

TEST(LineHeads, EveryLineInOrderAndEachFrameLinesTextBeforeItsMarker) {
  EXPECT_EQ(Heads("# AOS 2026-12-01\r\n10:00:00 kestrovan.org 3C\r\n\rkestrovan.org 3C\nlast"),
            (std::vector<std::string>{"other:# AOS 2026-12-01", "frame:10:00:00 ", "F",
                                      "other:", "frame:", "F"}));
}

TEST(LineHeads, LongLinesKeepOnlyTheirBeginningAndMarkersAcrossChunksAreFound) {
  // A frame line whose marker stands beyond the kept head, straddling the
  // reader's 64 KiB chunks; a long other line before it.
  const std::string longOther = "2026-12-01 " + std::string(70000, 'x');
  const std::string padding(65536 - longOther.size() % 65536 + 65536 - 5, ' ');
  const auto heads = Heads(longOther + "\n" + padding + "kestrovan.org 3C\n");
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(heads[0], "other:" + longOther.substr(0, kLineHeadLength));
  EXPECT_EQ(heads[1], "frame:" + padding.substr(0, kLineHeadLength));
  // A marker within the first bytes: exactly the text before it.
  EXPECT_EQ(Heads(std::string(200, 'y') + "kestrovan.org 3C")[0], "frame:" + std::string(200, 'y'));
}

}  // namespace
}  // namespace kestrovan
