/*
 * Builds one chart row per frame of a telemetry store for a single channel, then derives from
 * those rows what the chart shows: statistics, title and legend text in the program's number
 * format, point read-outs and the lines to draw. Rows are viewed as an XYSeries through RowSeries,
 * so the decimation code's SplitAtGaps and StatisticsInView serve them. Rows without a value keep
 * their place, so an index into the rows is the same index into the series. Frame comparison goes
 * through ChartFrames built from BusTimes alone.
 */
#include "ui/chart/chart_data.h"

#include <algorithm>
#include <limits>
#include <span>

#include "report/number_format.h"
#include "report/value_explanation.h"
#include "ui/chart/chart_decimation.h"
#include "ui/chart/chart_lines.h"
#include "ui/chart/chart_source.h"
#include "ui/chart/chart_viewport.h"

namespace kestrovan::ui {

std::vector<ChartRow> ChartRowsFor(const kestrovan::TelemetryStore& store, int channel,
                                   char decimalSeparator) {
  std::vector<ChartRow> rows;
  rows.reserve(static_cast<std::size_t>(store.FrameCount));
  // Frames are numbered from 1, and store.Frames is indexed by that number directly. Row n-1 holds
  // frame n, and a frame without the channel still gets a row with an empty Value.
  for (int n = 1; n <= store.FrameCount; ++n) {
    const kestrovan::FrameRecord& frame = store.Frames[static_cast<std::size_t>(n)];
    ChartRow row;
    row.Frame = n;
    row.Label = BusTimeLabel(frame.BusTime);
    row.BusTime = frame.BusTime;
    row.Whole = frame.Whole;
    if (frame.Carries(channel)) {
      const double value = frame.Values[static_cast<std::size_t>(channel)];
      row.Value = value;
      row.ValueText = QString::fromStdString(kestrovan::FormatGeneral(value, decimalSeparator));
      // Latin-1, as the channel table's units ("µRad").
      row.Explanation =
          QString::fromLatin1(kestrovan::ExplainValue(frame, channel, decimalSeparator));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// The frames of rows as the chart's source sees them.
ChartFrames FramesOf(const std::vector<ChartRow>& rows) {
  // Only BusTimes go in, so SameFrames and FramesGrew ignore values and which channel the rows
  // belong to.
  ChartFrames frames;
  for (const ChartRow& row : rows) frames.BusTimes.push_back(row.BusTime);
  return frames;
}

// A channel's rows as a series along x: frame numbers, or BusTimes to scale.
struct RowSeries {
  std::vector<double> X;
  std::vector<double> Y;
  RowSeries(const std::vector<ChartRow>& rows, bool timeToScale) {
    for (const ChartRow& row : rows) {
      X.push_back(timeToScale ? row.BusTime : row.Frame);
      // A row without a value still adds a point, with kNoValue as y, so series index i stays row
      // i.
      Y.push_back(row.Value.value_or(kNoValue));
    }
  }
  XYSeries Series() const { return {X, Y}; }
};

}  // namespace

bool SameFrames(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after) {
  return FramesOf(after).SameAs(FramesOf(before));
}

bool FramesGrew(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after) {
  return FramesOf(after).GrewFrom(FramesOf(before));
}

ChartStatistics StatisticsOf(const std::vector<ChartRow>& rows) {
  const RowSeries series(rows, false);
  // Frame numbers ascend, so one run over all rows with infinite bounds takes every value.
  const SeriesRun all{0, rows.size()};
  return StatisticsInView(series.Series(), std::span<const SeriesRun>(&all, 1),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity());
}

QLocale ChartLocale(char decimalSeparator) {
  // A comma selects German, whose decimal separator is a comma; any other character gives the C
  // locale and a point.
  QLocale locale = decimalSeparator == ',' ? QLocale(QLocale::German) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString StatisticsLine(const ChartStatistics& s, char decimalSeparator) {
  if (s.Count == 0) return QStringLiteral("count 0");
  const QLocale locale = ChartLocale(decimalSeparator);
  // With 'g' and precision 6, numbers keep six significant digits: a mean of 19/3 reads 6.33333.
  auto shortNumber = [&locale](double value) { return locale.toString(value, 'g', 6); };
  return QStringLiteral("count %1   min %2   mean %3   max %4")
      .arg(s.Count)
      .arg(shortNumber(s.Min), shortNumber(s.Mean), shortNumber(s.Max));
}

QString ChartTitle(const QString& paddedName, const QString& unit) {
  if (unit.isEmpty()) {
    QString name = paddedName;
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    return name;
  }
  return paddedName + QLatin1Char('[') + unit + QLatin1Char(']');
}

QString NameWithUnit(const QString& name, const QString& unit) {
  return unit.isEmpty() ? name : name + QStringLiteral(" [%1]").arg(unit);
}

QString LegendText(const QString& name, const QString& unit, const ChartStatistics& statistics,
                   char decimalSeparator, const QString& note) {
  QString named = NameWithUnit(name, unit);
  if (!note.isEmpty()) named += QLatin1Char(' ') + note;
  // With no name, unit or note, the line is the statistics alone, with no leading gap.
  return (named.isEmpty() ? QString() : named + QStringLiteral("      ")) +
         StatisticsLine(statistics, decimalSeparator);
}

QString LegendLine(const ChartChannel& channel, char decimalSeparator) {
  return LegendText(channel.Name, channel.Unit, StatisticsOf(channel.Rows), decimalSeparator);
}

QString ReadoutText(const ChartChannel& channel, const ChartRow& row, bool nameTheChannel,
                    char decimalSeparator) {
  // A row without a value is read out as 0.
  return PointReadoutText(channel.Name, channel.Unit, row.Frame, row.Value.value_or(0),
                          std::nullopt, row.BusTime, nameTheChannel, decimalSeparator);
}

std::vector<RowIndices> LinesOfRows(const std::vector<ChartRow>& rows, bool splitAtPasses) {
  const RowSeries series(rows, splitAtPasses);
  // Without splitting, x is the frame number, which only ascends, and an infinite gap never breaks
  // it, so there is one run.
  const double gap = splitAtPasses ? kPassBreakSeconds : std::numeric_limits<double>::infinity();
  std::vector<RowIndices> lines;
  for (const SeriesRun& run : SplitAtGaps(series.Series(), gap)) {
    RowIndices& line = lines.emplace_back();
    for (std::size_t i = run.Begin; i < run.End; ++i) {
      if (rows[i].Value) line.push_back(i);
    }
  }
  // SplitAtGaps gives no run when no row has a value; this empty line keeps the promise of at
  // least one line.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace kestrovan::ui
