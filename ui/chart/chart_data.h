#pragma once

#include <QLocale>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "decoder/decoder.h"
#include "passes/pass_table.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui {

// One row of the chart: one frame of the log, in log order.
struct ChartRow {
  int Frame = 0;                // frame number, 1..FrameCount
  QString Label;                // the frame's BusTime in seconds
  double BusTime = 0;           // the same as a number, for the time scale
  std::optional<double> Value;  // empty when the frame does not carry the channel
  QString ValueText;            // the value in its general form, for the read-out
  QString Explanation;          // where the value comes from: field, bytes, raw, calibration
  bool Whole = true;            // false: the frame text is cut short or holds non-hex characters
  bool operator==(const ChartRow&) const = default;
};

// The rows of channel k over frames 1..FrameCount. A rotating channel is
// measured only in the frames of its mux slot; the other rows have no value.
std::vector<ChartRow> ChartRowsFor(const kestrovan::TelemetryStore& store, int channel,
                                   char decimalSeparator);

// One plotted channel: its rows and how the legend names it.
struct ChartChannel {
  int Channel = -1;  // the channel index, -1 when not from the table
  QString Name;      // without padding blanks
  QString Unit;
  std::vector<ChartRow> Rows;
  bool operator==(const ChartChannel&) const = default;
};

// Whether two plots stand over the same frames (another channel of the same
// log), so that the zoom can stay.
bool SameFrames(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after);

// Whether `after` is the log of `before` grown by new frames at its end (a
// followed log), so that the view can stay or move on with the end.
bool FramesGrew(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after);

// Count, minimum, mean and maximum over the rows that have a value.
struct ChartStatistics {
  int Count = 0;
  double Min = 0;
  double Mean = 0;
  double Max = 0;
};
ChartStatistics StatisticsOf(const std::vector<ChartRow>& rows);

// Numbers of the axes, the legend and the statistics with the program's
// decimal separator (the one the report and the value boxes use), without
// digit grouping.
QLocale ChartLocale(char decimalSeparator);

// "count 3   min 0   mean 6.33333   max 17", or "count 0".
QString StatisticsLine(const ChartStatistics& statistics, char decimalSeparator);

// The title over the chart: the channel's name as the table pads it, then
// its unit in brackets ("Solar Panel 1    [mA]"); a channel without a unit
// gets its name alone, without the padding ("Bus Pow Port Stat").
QString ChartTitle(const QString& paddedName, const QString& unit);

// A channel's name and unit as the legend shows them: "Bus Voltage [V]".
QString NameWithUnit(const QString& name, const QString& unit);

// The legend's line of a channel: its name and unit, then `note` when there
// is one (its frames beyond the limits), then its statistics.
QString LegendText(const QString& name, const QString& unit, const ChartStatistics& statistics,
                   char decimalSeparator, const QString& note = QString());
// The same over all rows of a channel.
QString LegendLine(const ChartChannel& channel, char decimalSeparator);

// What the read-out says of one row: "Frame #2   BusTime 120 sec   17 mA",
// led by the channel's name when the chart shows several (PointReadoutText).
QString ReadoutText(const ChartChannel& channel, const ChartRow& row, bool nameTheChannel,
                    char decimalSeparator = '.');

// Where a pass ends by BusTime: the rule the pass table follows for a log
// without receive times (passes/pass_table.h).
using kestrovan::IsPassBreak;
using kestrovan::kPassBreakSeconds;

// The measured rows (their indices) of each line the chart draws. Split at
// the pass breaks, no line crosses the gap between two passes; a pass without
// a measured value adds no line. There is always at least one line, empty
// when no row has a value.
using RowIndices = std::vector<std::size_t>;
std::vector<RowIndices> LinesOfRows(const std::vector<ChartRow>& rows, bool splitAtPasses);

}  // namespace kestrovan::ui
