/*
 * Builds the chart input that lays passes over each other. ComparisonOf copies each pass's frames
 * into one shared frame list, pass after pass, with each frame's time since its pass start. It
 * then makes one column per pass and channel that holds values only over that pass's stretch of
 * the list. Values come from the document's chart input, indexed by frame number minus one, and
 * ComparedPassName labels each pass in the column names and the legend.
 */
#include "ui/passes/pass_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ui/chart/chart_data.h"
#include "ui/chart/chart_lines.h"
#include "ui/texts/window_texts.h"

namespace kestrovan::ui {

QString ComparedPassName(const PassIdentity& pass) {
  const QString station =
      pass.Station.empty() ? UnnamedStationText() : QString::fromStdString(pass.Station);
  if (!pass.ByBusTime) return station + QLatin1Char(' ') + UtcText(pass.Start);
  // In whole seconds: a BusTime of seven digits is no "1.20997e+06".
  return QStringLiteral("%1 BusTime %2 s")
      .arg(station)
      .arg(static_cast<qlonglong>(std::llround(pass.Start)));
}

ChartInput ComparisonOf(const std::vector<ShownPass>& passes, const ChartInput& document) {
  // The caps keep p and c within the colour and stroke tables, so PassColour(p) and
  // kChannelStrokes.at(c) below stay in range.
  const std::size_t passCount = std::min(passes.size(), std::size_t{kMostComparedPasses});
  const std::size_t channelCount =
      std::min(document.Channels.size(), std::size_t{kMostComparedChannels});
  const ChartFrames noFrames;
  const ChartFrames& from = document.Frames != nullptr ? *document.Frames : noFrames;

  auto frames = std::make_shared<ChartFrames>();
  frames->Labels = FrameLabels::Numbers;
  // Passes by BusTime have no AOS: they count from their first BusTime.
  const bool byBusTime =
      std::any_of(passes.begin(), passes.begin() + static_cast<std::ptrdiff_t>(passCount),
                  [](const ShownPass& pass) { return !pass.Row.Aos; });
  // One pass without an AOS is enough to title the whole shared axis by BusTime.
  frames->TimeName =
      byBusTime ? QStringLiteral("BusTime since pass start") : QStringLiteral("Since AOS");
  frames->OnlyAxis = ChartAxis::BusTime;
  frames->TimeSinceStart = true;
  // Where each pass's frames start among the compared frames.
  std::vector<std::size_t> starts;
  // Pass p's frames sit at [starts[p], starts[p+1]); for example, passes keeping 3 and 2 frames
  // give starts {0, 3, 5}.
  for (std::size_t p = 0; p < passCount; ++p) {
    const ShownPass& pass = passes[p];
    starts.push_back(frames->Count());
    for (std::size_t i = 0; i < pass.Numbers.size() && i < pass.SinceAos.size(); ++i) {
      const int n = pass.Numbers[i];
      // Frame numbers are 1-based; a number outside the document's frames is dropped together with
      // its time, so Numbers and BusTimes stay paired.
      if (n < 1 || static_cast<std::size_t>(n) > from.Count()) continue;
      frames->BusTimes.push_back(pass.SinceAos[i]);
      frames->Numbers.push_back(n);
    }
  }
  starts.push_back(frames->Count());
  if (!from.NotWhole.empty()) {
    // Frame n's flag is from.NotWhole[n-1]; a number past the end of that list counts as whole.
    for (const int n : frames->Numbers)
      frames->NotWhole.push_back(static_cast<std::size_t>(n) <= from.NotWhole.size() &&
                                 from.NotWhole[static_cast<std::size_t>(n - 1)]);
  }

  ChartInput input;
  input.Frames = frames;
  for (std::size_t p = 0; p < passCount; ++p) {
    const QString passName = ComparedPassName(passes[p].Identity);
    for (std::size_t c = 0; c < channelCount; ++c) {
      const ChartColumn& channel = *document.Channels[c];
      auto column = std::make_shared<ChartColumn>();
      column->Channel = channel.Channel;
      column->Name = channelCount > 1 ? passName + QLatin1Char(' ') + channel.Name : passName;
      column->Unit = channel.Unit;
      // Every column spans all compared frames and keeps kNoValue outside its own pass, so with
      // starts {0, 3, 5} pass 0's column has values only at 0..2.
      column->Values.assign(frames->Count(), kNoValue);
      for (std::size_t i = starts[p]; i < starts[p + 1]; ++i) {
        const auto at = static_cast<std::size_t>(frames->Numbers[i] - 1);
        if (at < channel.Values.size()) column->Values[i] = channel.Values[at];
      }
      input.Channels.push_back(std::move(column));
      input.Looks.push_back({chart_style::PassColour(p), chart_style::kChannelStrokes.at(c)});
    }
    // The legend lists the passes in their colours with solid lines, then the channels in one
    // shared colour with their strokes; with one channel the column names are already the pass
    // names.
    if (channelCount > 1)
      input.Legend.push_back({{chart_style::PassColour(p), Qt::SolidLine}, passName});
  }
  for (std::size_t c = 0; channelCount > 1 && c < channelCount; ++c) {
    const ChartColumn& channel = *document.Channels[c];
    input.Legend.push_back(
        {{QColor(chart_style::kLegendStrokeColour), chart_style::kChannelStrokes.at(c)},
         NameWithUnit(channel.Name, channel.Unit)});
  }
  return input;
}

}  // namespace kestrovan::ui
