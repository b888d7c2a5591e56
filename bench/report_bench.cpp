// report-bench: how fast the report's pieces are (Google Benchmark). The
// number formatting and the frame block dominate a large batch decode.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "report/csv.h"
#include "report/number_format.h"
#include "report/tlm_report.h"

namespace {

// Values as the report meets them: calibrated raw words and whole numbers.
std::vector<double> ReportValues() {
  std::mt19937 random(42);
  const kestrovan::ChannelTable& channels = kestrovan::DefaultChannels();
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    const kestrovan::ChannelInfo& c = channels[static_cast<std::size_t>(i % 30)];
    values.push_back(c.Coefficient * static_cast<double>(random() & 0xFFFF) + c.Offset);
  }
  return values;
}

std::vector<std::string> FrameTexts() {
  std::mt19937 random(7);
  std::vector<std::string> frames;
  const char* digits = "0123456789ABCDEF";
  for (int i = 0; i < 1024; ++i) {
    std::string frame(kestrovan::kFrameMarker);
    for (int d = 0; d < kestrovan::kFrameHexDigits; ++d) frame += digits[random() % 16];
    frames.push_back(frame);
  }
  return frames;
}

void FormatGeneral(benchmark::State& state) {
  const std::vector<double> values = ReportValues();
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    kestrovan::AppendGeneral(out, values[i++ % values.size()], '.');
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatGeneral);

// One frame decoded and written out by `append`, per iteration.
template <typename Append>
void DecodeFrameAnd(benchmark::State& state, Append append) {
  const std::vector<std::string> frames = FrameTexts();
  kestrovan::FrameRecord record;
  std::string out;
  std::uint64_t n = 0;
  for (auto _ : state) {
    out.clear();
    kestrovan::DecodeFrame(frames[n++ % frames.size()], record);
    append(out, n, record);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void DecodeFrameAndBlock(benchmark::State& state) {
  const kestrovan::FrameBlockWriter blocks(kestrovan::DefaultChannels(), '.');
  DecodeFrameAnd(state,
                 [&blocks](std::string& out, std::uint64_t, const kestrovan::FrameRecord& frame) {
                   blocks.Append(out, frame);
                 });
}
BENCHMARK(DecodeFrameAndBlock);

void DecodeFrameAndCsvRow(benchmark::State& state) {
  // A frame received at a known time by two stations, as an archive's are.
  const kestrovan::FrameReceipt receipt{1796119200, "DL1ABC;G4XYZ"};
  DecodeFrameAnd(
      state, [&receipt](std::string& out, std::uint64_t n, const kestrovan::FrameRecord& frame) {
        kestrovan::AppendCsvRow(out, n, frame, receipt);
      });
}
BENCHMARK(DecodeFrameAndCsvRow);

}  // namespace

BENCHMARK_MAIN();
