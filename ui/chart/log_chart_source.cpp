/*
 * Builds the chart's input from a telemetry store. It makes one shared frame list with every
 * frame's BusTime and, only when some frame is not whole, a flag for each frame. It then makes one
 * column per requested channel, holding the channel's values, or kNoValue where a frame does not
 * carry it. Each column's Explain callback holds a reference to the store and reads it again on
 * demand, so the store must outlive the returned input.
 */
#include "ui/chart/log_chart_source.h"

#include <QString>
#include <algorithm>
#include <memory>

#include "decoder/channels.h"
#include "report/value_explanation.h"

namespace kestrovan::ui {

ChartInput LogChartInput(const kestrovan::TelemetryStore& store, const std::vector<int>& channels,
                         char decimalSeparator) {
  // A negative FrameCount yields no frames.
  const auto count = static_cast<std::size_t>(std::max(0, store.FrameCount));
  auto frames = std::make_shared<ChartFrames>();
  frames->Labels = FrameLabels::BusTimes;
  frames->BusTimes.reserve(count);
  bool anyNotWhole = false;
  std::vector<bool> notWhole(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Store frames are 1-based, so row i reads frame i + 1.
    const kestrovan::FrameRecord& frame = store.Frames[i + 1];
    frames->BusTimes.push_back(frame.BusTime);
    notWhole[i] = !frame.Whole;
    anyNotWhole = anyNotWhole || notWhole[i];
  }
  // NotWhole stays empty when every frame is whole.
  if (anyNotWhole) frames->NotWhole = std::move(notWhole);

  ChartInput input;
  input.Frames = std::move(frames);
  for (int k : channels) {
    const kestrovan::ChannelInfo& info = kestrovan::DefaultChannels()[static_cast<std::size_t>(k)];
    auto column = std::make_shared<ChartColumn>();
    column->Channel = k;
    column->Name = QString::fromLatin1(kestrovan::TrimmedName(info));
    column->Unit = QString::fromLatin1(info.Unit);
    // Every row starts with no value; only frames that carry the channel fill theirs.
    column->Values.assign(count, kNoValue);
    for (std::size_t i = 0; i < count; ++i) {
      const kestrovan::FrameRecord& frame = store.Frames[i + 1];
      if (frame.Carries(k)) column->Values[i] = frame.Values[static_cast<std::size_t>(k)];
    }
    // Read from the store when the read-out asks: the frames before the
    // last never change while the chart shows them.
    column->Explain = [&store, k, decimalSeparator](std::size_t i) {
      // Row i is frame i + 1, the same mapping the column was filled with.
      const kestrovan::FrameRecord& frame = store.Frame(static_cast<int>(i) + 1);
      if (!frame.Carries(k)) return QString();
      // Latin-1, as the channel table's units ("µRad").
      return QString::fromLatin1(kestrovan::ExplainValue(frame, k, decimalSeparator));
    };
    input.Channels.push_back(std::move(column));
  }
  return input;
}

}  // namespace kestrovan::ui
