#pragma once

#include <QColor>
#include <QString>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kestrovan::ui {

// What the chart draws, whoever shows it (a log, a mission archive): the
// frames, in the order the document shows them, with their places along
// each axis the chart offers, and per plotted channel one value per frame.
// Every column is one number per frame, NaN where the frame has none (a
// million frames take 8 MB a column). A document hands the chart immutable
// columns it shares: the chart keeps them until the next plot, whatever the
// document reads meanwhile.

// A frame without a value in a column.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
inline bool HasValue(double value) {
  return !std::isnan(value);
}
// A column read with empty values, as the chart keeps it.
std::vector<double> ColumnOf(std::span<const std::optional<double>> values);

// What stands along x: the frames evenly spaced in their order, their
// receive time (UTC), or their BusTime to scale.
enum class ChartAxis { Frames, ReceiveTime, BusTime };

// How the evenly spaced frame axis is labelled: with the frames' BusTimes
// (a log of a few hundred frames), or with the frames' numbers (an archive's
// order).
enum class FrameLabels { BusTimes, Numbers };

// The frames along x, frames 1..Count() in order.
struct ChartFrames {
  std::vector<double> BusTimes;      // seconds, one per frame
  std::vector<double> ReceiveTimes;  // seconds since 1970 UTC; empty: the source has none
  std::vector<bool> NotWhole;  // frames whose text is cut or not hex (hollow points); empty: none
  FrameLabels Labels = FrameLabels::BusTimes;
  // The document's number of each frame, for the read-out and a click;
  // empty: frame i is the document's frame i.
  std::vector<int> Numbers;
  // What BusTimes count, as the time axis and the read-out name them: the
  // frames' BusTime, or the seconds since each pass's AOS (passes compared).
  QString TimeName = QStringLiteral("BusTime");
  // The time axis counts from each pass's start (Compare): its labels read
  // minutes and seconds since, "+02:00", not a BusTime's days and clock.
  bool TimeSinceStart = false;
  // The one axis these frames stand on, whatever the chart showed before
  // (passes compared: BusTimes hold their seconds since each pass's start);
  // none: a new source starts on its receive times, else on its frames.
  std::optional<ChartAxis> OnlyAxis;

  std::size_t Count() const { return BusTimes.size(); }
  // The document's number of frame i (1-based).
  int NumberOf(int frame) const;
  // Whether any frame has a receive time (a new archive starts on that axis).
  bool AnyReceiveTime() const;
  // The same frames (another channel of them), or frames that go on where
  // `before` ended (a followed log, an archive with frames added at its end).
  bool SameAs(const ChartFrames& before) const;
  bool GrewFrom(const ChartFrames& before) const;
};

// One plotted channel.
struct ChartColumn {
  int Channel = -1;  // the channel table's index
  QString Name;      // without padding blanks
  QString Unit;
  std::vector<double> Values;  // one per frame; NaN where the frame does not carry it
  // Where value i comes from (the read-out with Shift), made only when asked
  // for; empty: none.
  std::function<QString(std::size_t)> Explain;
};

// How one plotted column is drawn.
struct ChartLook {
  QColor Colour;
  Qt::PenStyle Stroke = Qt::SolidLine;
  bool operator==(const ChartLook&) const = default;
};

// A line of a legend that names looks rather than columns: a pass in its
// colour, or a channel in its stroke.
struct ChartLegendEntry {
  ChartLook Look;
  QString Text;
  bool operator==(const ChartLegendEntry&) const = default;
};

// A plot: the frames and up to the chart's limit of channels over them, each
// in the colour of its place; or as many columns as `Looks` gives looks
// (passes compared: a column per pass and channel).
struct ChartInput {
  std::shared_ptr<const ChartFrames> Frames;
  std::vector<std::shared_ptr<const ChartColumn>> Channels;
  std::vector<ChartLook> Looks;  // per column; empty: the channels' colours in order
  // When not empty, the legend's lines (each look named once) instead of a
  // line per column with its statistics.
  std::vector<ChartLegendEntry> Legend;
};

}  // namespace kestrovan::ui
