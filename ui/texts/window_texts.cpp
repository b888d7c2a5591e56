/*
 * Builds the user-visible strings of the main window and its tool windows from counts, paths and
 * frame data with QString::arg. A few helpers convert decoder values for Qt: byte names, channel
 * values in the report's display form, UTC times and station names. Counts choose "1 frame" or "2
 * frames" by comparing with one. No function keeps state between calls.
 */
#include "ui/texts/window_texts.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstdint>

#include "report/display_value.h"
#include "ui/store/telemetry_store.h"

namespace kestrovan::ui {

QString DisplayText(const std::string& bytes) {
  // decodeName uses the local 8-bit file name encoding, so names read as bytes from the file
  // system show as the system spells them.
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

bool IsWholeNumberChannel(int channel) {
  // A channel outside 0..kChannelCount-1 gives false instead of indexing past the table.
  return channel >= 0 && channel < kChannelCount &&
         DefaultChannels()[static_cast<std::size_t>(channel)].Display == DisplayForm::WholeNumber;
}

QString DisplayValue(int channel, double value, char decimalSeparator) {
  // The report's own words for a value (its display form, "0.00" never
  // "-0.00"), so that the value boxes and every text about limits agree.
  if (channel < 0 || channel >= kChannelCount) return QString();
  return QString::fromStdString(kestrovan::FormatDisplayValue(channel, value, decimalSeparator));
}

QString BusTimeText(const kestrovan::FrameRecord& frame) {
  // The raw BusTime seconds come first, then the formatted form in brackets.
  return QStringLiteral("%1 sec   [%2]")
      .arg(frame.BusTime)
      .arg(QString::fromStdString(kestrovan::FormatBusTime(frame)));
}

QString CounterText(int position, int frameCount) {
  // Position 12 of 340 frames gives "#12 / 340".
  return QStringLiteral("#%1 / %2").arg(position).arg(frameCount);
}

QString RunningStatus(const QString& reportStatus, std::uint64_t frameLinesRead) {
  // Past the first places the count of lines read says how far a long run is.
  const bool pastFirstPlaces =
      frameLinesRead > static_cast<std::uint64_t>(kestrovan::kLogFramePlaces);
  if (!reportStatus.isEmpty() && !pastFirstPlaces) return reportStatus;
  const QString count = QStringLiteral("%1 frame lines read").arg(frameLinesRead);
  return reportStatus.isEmpty() ? count : reportStatus + QStringLiteral(". ") + count;
}

QString OpenWarningTitle() {
  return QStringLiteral("Open Text File");
}

QString CannotOpenText(const QString& reason) {
  return QStringLiteral("The log could not be opened.\n\n%1").arg(reason);
}

QString ReadFailedText(const QString& reason) {
  return QStringLiteral(
             "The log could not be read to its end; the window shows the frames read before "
             "the error.\n\n%1")
      .arg(reason);
}

QString RunNotes(const RunSummary& run) {
  QStringList notes;
  const kestrovan::LogCounts& counts = run.Counts;
  // A log without frame lines gets the stated reason, followed by the report status when there is
  // one.
  if (counts.FrameLines == 0) {
    notes << run.NoFrameLines;
    if (!run.ReportStatus.isEmpty()) notes << run.ReportStatus;
  }
  if (counts.FramesLeftOut > 0) {
    // Only a log past the scroll bar's range: the report holds every frame.
    notes << QStringLiteral("%1 frame lines left out: the window holds %2 frames; %3")
                 .arg(counts.FramesLeftOut)
                 .arg(counts.FrameLines - counts.FramesLeftOut)
                 .arg(run.ReportWhole ? QStringLiteral("the report holds them all")
                                      : QStringLiteral("kestrovan-decode decodes the whole log"));
  }
  // Lines longer than kMaxFrameTextLength were cut, and the note says how many.
  if (counts.TruncatedLines > 0) {
    notes << QStringLiteral("%1 frame lines cut at %2 characters")
                 .arg(counts.TruncatedLines)
                 .arg(kestrovan::kMaxFrameTextLength);
  }
  // With nothing worth a note, the result is empty even when a report status exists.
  if (notes.isEmpty()) return QString();
  // The report status goes in front only when frame lines were read, since the no-frame case above
  // already placed it after the reason.
  if (counts.FrameLines > 0 && !run.ReportStatus.isEmpty()) notes.prepend(run.ReportStatus);
  return notes.join(QStringLiteral(". "));
}

QString FollowingText(const QString& path, std::uint64_t frameLines, const QString& clockTime) {
  QString text = QStringLiteral("Following %1: %2 frames, the last at %3")
                     .arg(path)
                     .arg(frameLines)
                     .arg(clockTime);
  return text;
}

QString FollowingText(const QString& path) {
  return QStringLiteral("Following %1").arg(path);
}

QString FollowReadFailedText(const QString& reason) {
  return QStringLiteral("%1; following tries again every second").arg(reason);
}

QString FollowReadAgainText(const QString& path) {
  return QStringLiteral("%1 can be read again; following goes on").arg(path);
}

QString FollowReadAgainPrefix(const QString& path, const QString& message) {
  // The two-argument arg fills both places in one pass, so a "%2" inside the path is not replaced
  // by the message.
  return QStringLiteral("%1 can be read again. %2").arg(path, message);
}

QString LogGoneText(const QString& path) {
  return QStringLiteral("%1 is gone; following waits until it is back").arg(path);
}

QString LogReplacedText(const QString& path) {
  return QStringLiteral("%1 was replaced or cut short; decoded again from the start").arg(path);
}

QString JoinedNotes(const QString& first, const QString& second) {
  // No check for empty parts: an empty first part still yields a leading ". ".
  return first + QStringLiteral(". ") + second;
}

QString FrameInPassText(int frame, const QString& pass) {
  return QStringLiteral("Frame %1: %2").arg(frame).arg(pass);
}

QString ChartFullText(int maxChannels) {
  return QStringLiteral(
             "The chart shows at most %1 channels; Ctrl+click a plotted one to take it away")
      .arg(maxChannels);
}

QString FrameNoteText(int frameNumber, const QString& whatIsWrong) {
  return QStringLiteral("frame %1: %2").arg(frameNumber).arg(whatIsWrong);
}

QString DigitsPresentText(int present, int expected) {
  return QStringLiteral("%1 of %2 hex digits").arg(present).arg(expected);
}

QString NonHexAtText(const QString& positions, bool several) {
  // The positions come in already formatted, and several only picks the singular or plural
  // wording.
  return several ? QStringLiteral("non-hex characters at positions %1").arg(positions)
                 : QStringLiteral("a non-hex character at position %1").arg(positions);
}

QString GoToFrameTitle() {
  return QStringLiteral("Go to Frame");
}

QString GoToFramePrompt(const GoToFrameExamples& examples) {
  QString text = QStringLiteral(
                     "Frame number (%1 or #%1), or BusTime in seconds (%2 s)\n"
                     "or in days and clock time (%3)")
                     .arg(examples.Frame, examples.Seconds, examples.DayTime);
  // The receive-time line is added only when an example receive time is given.
  if (!examples.Received.isEmpty()) {
    text += QStringLiteral(",\nor a receive time (%1, UTC)").arg(examples.Received);
  }
  // The closing period comes after the optional line, so the prompt ends with exactly one.
  return text + QLatin1Char('.');
}

QString NoFramesHeldText() {
  return QStringLiteral("The window holds no frames.");
}

QString NoSuchFrameText(const QString& typed, int frameCount, std::optional<long long> bareNumber) {
  QString text =
      QStringLiteral("No frame \"%1\": frames are numbered 1 to %2.").arg(typed).arg(frameCount);
  // A bare number that is not a frame gets a hint: typing 5000 with 340 frames adds "A BusTime
  // needs its unit: 5000 s."
  if (bareNumber) text += QStringLiteral(" A BusTime needs its unit: %1 s.").arg(*bareNumber);
  return text;
}

QString NoFrameAtBusTimeText(long long busTime, const QString& dayTime, long long earliest,
                             long long latest) {
  return QStringLiteral("No frame at BusTime %1 s [%2]: the log's frames run from %3 s to %4 s.")
      .arg(busTime)
      .arg(dayTime)
      .arg(earliest)
      .arg(latest);
}

QString NotABusTimeText(const QString& typed) {
  return QStringLiteral("\"%1\" is not a BusTime.").arg(typed);
}

QString BusTimesDisagreeText(long long seconds, const QString& dayTime,
                             const QString& typedDayTime) {
  return QStringLiteral("%1 s is %2, not %3.").arg(seconds).arg(dayTime).arg(typedDayTime);
}

QString NeitherFrameNorBusTimeText(const QString& typed, const GoToFrameExamples& examples) {
  const QString frame = QStringLiteral("a frame number (%1, #%1)").arg(examples.Frame);
  const QString busTime =
      QStringLiteral("a BusTime (%1 s, %2)").arg(examples.Seconds, examples.DayTime);
  // The two forms differ only in whether a receive time is listed among the accepted inputs.
  if (examples.Received.isEmpty()) {
    return QStringLiteral("\"%1\" is neither %2 nor %3.").arg(typed, frame, busTime);
  }
  return QStringLiteral("\"%1\" is neither %2, %3 nor a receive time (%4).")
      .arg(typed, frame, busTime, examples.Received);
}

QString ExportFramesTitle() {
  return QStringLiteral("Export Frames as CSV");
}

QString ExportShownChannelsTitle() {
  return QStringLiteral("Export Shown Channels as CSV");
}

QString ExportFramesInViewTitle() {
  return QStringLiteral("Export Frames in View as CSV");
}

QString CannotWriteExportText(const QString& path, const QString& reason) {
  // One-pass arg keeps a "%2" in the path from taking the reason.
  return QStringLiteral("%1 could not be written:\n\n%2").arg(path, reason);
}

QString ExportProgressText() {
  return QStringLiteral("Reading the frames...");
}

QString CancelExportText() {
  return QStringLiteral("Cancel");
}

QString OpenLinkTitle() {
  return QStringLiteral("Open link");
}

QString WebBrowserName() {
  return QStringLiteral("web browser");
}

QString MailProgramName() {
  return QStringLiteral("mail program");
}

QString NoHandlerText(const QString& handler, const QString& address) {
  return QStringLiteral(
             "No %1 could be started for this address:\n\n%2\n\nSelect the address to copy it.")
      .arg(handler, address);
}

QString ReceptionTextOf(const QString& receivedUtc, const QStringList& stations) {
  QString text;
  // Both parts give "Received T UTC by A, B", stations alone give "Received by A, B", and neither
  // gives an empty string.
  if (!receivedUtc.isEmpty()) text = QStringLiteral("Received %1 UTC").arg(receivedUtc);
  if (!stations.isEmpty()) {
    text += (text.isEmpty() ? QStringLiteral("Received by %1") : QStringLiteral(" by %1"))
                .arg(stations.join(QStringLiteral(", ")));
  }
  return text;
}

QString ReceptionTextOf(const kestrovan::FrameReceipt& receipt) {
  const QString stations = QString::fromStdString(receipt.Stations);
  // An empty station string maps to an empty list, because splitting it would give one empty name.
  // Non-empty strings are split on ';'.
  return ReceptionTextOf(receipt.Received ? UtcText(*receipt.Received) : QString(),
                         stations.isEmpty() ? QStringList() : stations.split(QLatin1Char(';')));
}

QString UtcText(kestrovan::UtcSeconds time) {
  // "2026-12-01T10:14:05Z" as the window writes times.
  QString text = QString::fromStdString(kestrovan::FormatUtc(time));
  // The 'T' becomes a space and the 'Z' is dropped, leaving "date time" without a zone letter.
  return text.replace(QLatin1Char('T'), QLatin1Char(' ')).remove(QLatin1Char('Z'));
}

QString OpenArchiveWarningTitle() {
  return QStringLiteral("Open Archive");
}

QString CannotOpenArchiveText(const QString& reason) {
  return QStringLiteral("The archive could not be opened.\n\n%1").arg(reason);
}

QString ArchiveNoReportText() {
  return QStringLiteral("no report is written for an archive");
}

QString NoFrameReceivedThenText(const QString& typed, const QString& first, const QString& last) {
  return QStringLiteral("No frame received at \"%1\": the frames were received from %2 to %3 UTC.")
      .arg(typed, first, last);
}

QString NoFrameAtTimeText(const QString& typed) {
  return QStringLiteral("No frame received near \"%1\": none of the frames has a receive time.")
      .arg(typed);
}

QString PassesWindowTitle() {
  return QStringLiteral("Passes");
}

QString CompareChannelText(const kestrovan::ChannelInfo& channel) {
  const QString name = QString::fromStdString(kestrovan::TrimmedName(channel));
  // The unit is read as Latin-1 and trimmed. An empty unit leaves the bare name, otherwise the
  // unit follows in brackets.
  const QString unit = QString::fromLatin1(channel.Unit).trimmed();
  return unit.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, unit);
}

QString AllStationsText() {
  return QStringLiteral("All stations");
}

QString UnnamedStationText() {
  return QStringLiteral("(no station)");
}

QString ExportSelectedPassesTitle() {
  return QStringLiteral("Export Selected Passes as CSV");
}

QString ComparePassesTitle() {
  return QStringLiteral("Compare Passes");
}

QString ComparePassesHint(int most) {
  return QStringLiteral("Select 2 to %1 passes to compare").arg(most);
}

QString CompareChannelsFullText(int most) {
  return QStringLiteral("At most %1 channels at a time").arg(most);
}

QString ComparedPassesGoneText(const QStringList& passes) {
  return QStringLiteral("No longer shown: %1.").arg(passes.join(QStringLiteral(", ")));
}

QString PassesSummaryText(int passes, int stations, bool byBusTime,
                          std::uint64_t framesWithoutTime) {
  // 1 pass of 2 stations gives "1 pass of 2 stations".
  QString text = QStringLiteral("%1 %2 of %3 %4")
                     .arg(passes)
                     .arg(passes == 1 ? QStringLiteral("pass") : QStringLiteral("passes"))
                     .arg(stations)
                     .arg(stations == 1 ? QStringLiteral("station") : QStringLiteral("stations"));
  // Notes that passes were grouped by BusTime because no frame had a receive time.
  if (byBusTime) text += QStringLiteral(" (by BusTime: the frames carry no receive time)");
  if (framesWithoutTime > 0) {
    // Frames without a receive time belong to no pass and are counted apart: "; 3 frames without a
    // receive time in no pass".
    text += QStringLiteral("; %1 %2 without a receive time in no pass")
                .arg(framesWithoutTime)
                .arg(framesWithoutTime == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
  }
  return text;
}

QString StationsWindowTitle() {
  return QStringLiteral("Stations");
}

QString StationDisplayName(const std::string& station) {
  // The empty station name shows as "(no station)", so an unnamed station still has a readable
  // row.
  return station.empty() ? UnnamedStationText() : QString::fromStdString(station);
}

QString StationChoiceText(const std::vector<std::string>& chosen, int of) {
  QStringList names;
  for (const std::string& station : chosen) names << StationDisplayName(station);
  // The names are joined with commas, followed by how many were chosen out of all: "Stations: A, B
  // (2 of 5)".
  return QStringLiteral("Stations: %1 (%2 of %3)")
      .arg(names.join(QStringLiteral(", ")))
      .arg(chosen.size())
      .arg(of);
}

QString MainWindowTitle(const QString& stationChoice) {
  const QString title = QStringLiteral("Kestrovan-1 Telemetry Decoder");
  if (stationChoice.isEmpty()) return title;
  // With no choice in force the title stands alone; otherwise the choice text follows after a
  // dash.
  return title + QStringLiteral(" - ") + stationChoice;
}

QString ShowCheckedStationsText() {
  return QStringLiteral("Show Checked Stations");
}

QString ShowAllStationsText() {
  return QStringLiteral("Show All Stations");
}

QString StationsSummaryText(int stations, std::uint64_t frames, bool all, int shown) {
  QString text = QStringLiteral("%1 %2, %3 %4; ")
                     .arg(stations)
                     .arg(stations == 1 ? QStringLiteral("station") : QStringLiteral("stations"))
                     .arg(frames)
                     .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
  // 3 stations, 1 frame, not all, 1 shown gives "3 stations, 1 frame; 1 frame shown". With all
  // set, "every frame shown" replaces the shown count.
  if (all) return text + QStringLiteral("every frame shown");
  return text + QStringLiteral("%1 %2 shown")
                    .arg(shown)
                    .arg(shown == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

QString StationsOfALogText() {
  return QStringLiteral("A log is one station's: every frame is shown");
}

QString StationsCountingText(int frames) {
  // The ending is a single ellipsis character, not three dots.
  return QStringLiteral("Counting each station's frames of %1 frames\u2026").arg(frames);
}

QString StationsChoosingText(int frames) {
  return QStringLiteral("Choosing the stations' frames among %1 frames\u2026").arg(frames);
}

}  // namespace kestrovan::ui
