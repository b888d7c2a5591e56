#include "ui/chart/chart_data.h"

#include <algorithm>

#include "report/number_format.h"
#include "report/value_explanation.h"

namespace kestrovan::ui {

std::vector<ChartRow> ChartRowsFor(const kestrovan::TelemetryStore& store, int channel,
                                   char decimalSeparator) {
  std::vector<ChartRow> rows;
  rows.reserve(static_cast<std::size_t>(store.FrameCount));
  for (int n = 1; n <= store.FrameCount; ++n) {
    const kestrovan::FrameRecord& frame = store.Frames[static_cast<std::size_t>(n)];
    ChartRow row;
    row.Frame = n;
    row.Label = QString::number(frame.BusTime);
    row.BusTime = frame.BusTime;
    row.Whole = kestrovan::CheckFrameText(frame.FrameText).Whole();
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

bool SameFrames(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after) {
  if (before.size() != after.size() || before.empty()) return false;
  return std::equal(before.begin(), before.end(), after.begin(),
                    [](const ChartRow& a, const ChartRow& b) { return a.BusTime == b.BusTime; });
}

bool FramesGrew(const std::vector<ChartRow>& before, const std::vector<ChartRow>& after) {
  if (before.empty() || after.size() <= before.size()) return false;
  return std::equal(before.begin(), before.end(), after.begin(),
                    [](const ChartRow& a, const ChartRow& b) { return a.BusTime == b.BusTime; });
}

ChartStatistics StatisticsOf(const std::vector<ChartRow>& rows) {
  ChartStatistics stats;
  double sum = 0;
  for (const ChartRow& row : rows) {
    if (!row.Value) continue;
    const double v = *row.Value;
    stats.Min = stats.Count == 0 ? v : std::min(stats.Min, v);
    stats.Max = stats.Count == 0 ? v : std::max(stats.Max, v);
    sum += v;
    ++stats.Count;
  }
  if (stats.Count > 0) stats.Mean = sum / stats.Count;
  return stats;
}

QLocale ChartLocale(char decimalSeparator) {
  QLocale locale = decimalSeparator == ',' ? QLocale(QLocale::German) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString StatisticsLine(const ChartStatistics& s, char decimalSeparator) {
  if (s.Count == 0) return QStringLiteral("count 0");
  const QLocale locale = ChartLocale(decimalSeparator);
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

QString LegendLine(const ChartChannel& channel, char decimalSeparator) {
  QString name = channel.Name;
  if (!channel.Unit.isEmpty()) name += QStringLiteral(" [%1]").arg(channel.Unit);
  return (name.isEmpty() ? QString() : name + QStringLiteral("      ")) +
         StatisticsLine(StatisticsOf(channel.Rows), decimalSeparator);
}

QString ReadoutText(const ChartChannel& channel, const ChartRow& row, bool nameTheChannel) {
  QString text = QStringLiteral("Frame #%1   BusTime %2 sec   %3")
                     .arg(row.Frame)
                     .arg(row.Label, row.ValueText);
  if (!channel.Unit.isEmpty()) text += QLatin1Char(' ') + channel.Unit;
  if (nameTheChannel && !channel.Name.isEmpty())
    text = channel.Name + QStringLiteral(":   ") + text;
  return text;
}

std::vector<RowIndices> LinesOfRows(const std::vector<ChartRow>& rows, bool splitAtPasses) {
  std::vector<RowIndices> lines(1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (splitAtPasses && i > 0 && IsPassBreak(rows[i - 1].BusTime, rows[i].BusTime) &&
        !lines.back().empty()) {
      lines.emplace_back();
    }
    if (rows[i].Value) lines.back().push_back(i);
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace kestrovan::ui
