// Fuzz target: arbitrary bytes as a log, through the line splitter, the
// frame decoder, the TLM report block and the CSV row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "decoder/decoder.h"
#include "report/csv.h"
#include "report/tlm_report.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  std::istringstream log(std::string(reinterpret_cast<const char*>(data), size));
  // A small length limit so that overlong lines are cut often.
  FrameLineReader reader(log, 200);
  FrameLine line;
  std::uint64_t frames = 0;
  while (reader.Next(line)) {
    ++frames;
    Check(line.text.compare(0, kFrameMarker.size(), kFrameMarker) == 0);
    Check(line.text.size() <= 200);
    const FrameRecord frame = DecodeFrame(line.text);
    Check(frame.BusTime >= 0 && frame.BusTime < (1 << 24));
    Check(frame.MuxSlot() >= 0 && frame.MuxSlot() < 4);
    const std::string block = FrameBlock(frame, DefaultChannels(), frames % 2 ? '.' : ',');
    Check(block.compare(0, line.text.size(), line.text) == 0);
    Check(block.size() >= 4 && block.compare(block.size() - 4, 4, "\r\n\r\n") == 0);
    const std::string row = CsvRow(frames, frame);
    Check(row.size() >= 2 && row.compare(row.size() - 2, 2, "\r\n") == 0);
  }
  Check(frames <= size);
  return 0;
}
