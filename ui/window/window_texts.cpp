/*
 * Turns core data into the strings the window shows: byte texts decoded as file names are, channel
 * values as whole numbers or two-decimal measurements with a chosen separator, the bus time and
 * frame counter, and the status line while a log is read.
 */
#include "ui/window/window_texts.h"

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <cstdint>

namespace kestrovan::ui {

QString DisplayText(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

bool IsWholeNumberChannel(int channel) {
  return channel >= 0 && channel < kChannelCount &&
         DefaultChannels()[static_cast<std::size_t>(channel)].Display == DisplayForm::WholeNumber;
}

QString DisplayValue(int channel, double value, char decimalSeparator) {
  if (IsWholeNumberChannel(channel)) {
    // Rounds to the nearest whole number first, so 5.7 shows as "6".
    return QString::number(static_cast<std::int32_t>(std::lrint(value)));
  }
  QString text = QString::number(value, 'f', 2);
  // A value that rounds to zero shows as "0.00", never "-0.00".
  if (text == QLatin1String("-0.00")) text.remove(0, 1);
  // The separator is swapped after formatting, so -1.81 with ',' gives "-1,81".
  return text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
}

QString BusTimeText(const kestrovan::FrameRecord& frame) {
  return QStringLiteral("%1 sec   [%2]")
      .arg(frame.BusTime)
      .arg(QString::fromStdString(kestrovan::FormatBusTime(frame)));
}

QString CounterText(int position, int frameCount) {
  return QStringLiteral("#%1 / %2").arg(position).arg(frameCount);
}

QString RunningStatus(const QString& reportStatus, std::uint64_t frameLinesRead) {
  // The count joins a non-empty report status only once more lines than kMaxFrames have been read;
  // with an empty status the count stands alone.
  const bool storeFull = frameLinesRead > static_cast<std::uint64_t>(kestrovan::kMaxFrames);
  if (!reportStatus.isEmpty() && !storeFull) return reportStatus;
  const QString count = QStringLiteral("%1 frame lines read").arg(frameLinesRead);
  return reportStatus.isEmpty() ? count : reportStatus + QStringLiteral(". ") + count;
}

}  // namespace kestrovan::ui
