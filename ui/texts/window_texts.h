#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/decoder.h"
#include "decoder/frame_receipt.h"
#include "decoder/utc_time.h"

namespace kestrovan::ui {

// A text of the core for display: status texts and paths are the operating
// system's bytes (UTF-8 on a modern system); frame texts are Latin-1.
QString DisplayText(const std::string& bytes);

// Status bytes, counters and raw words are whole numbers; every other channel
// is a measurement shown with two decimals.
bool IsWholeNumberChannel(int channel);

// A channel value as its value box shows it: "6" for a whole-number channel,
// "-1.81" (or "-1,81") for a measurement, with no digit grouping.
QString DisplayValue(int channel, double value, char decimalSeparator);

// The frame's on-board time: "60 sec   [00d 00:01:00]".
QString BusTimeText(const kestrovan::FrameRecord& frame);

// The frame counter beside the scroll bar: "#5 / 120".
QString CounterText(int position, int frameCount);

// The status line while a log is read: the report's status ("N frames saved
// to PATH"), followed, once the window's store is full or when no report is
// written, by the frame lines read so far ("999 frames saved to PATH. 52000
// frame lines read").
QString RunningStatus(const QString& reportStatus, std::uint64_t frameLinesRead);

// --- Opening a log ---------------------------------------------------------

// The warning's title for a log that cannot be opened or read.
QString OpenWarningTitle();
// The warning of a log that cannot be opened: `reason` is "PATH: reason".
QString CannotOpenText(const QString& reason);
// The warning of a log whose read failed part of the way.
QString ReadFailedText(const QString& reason);

// What the status line adds after a run: no frame lines, frames beyond the
// window's store, lines cut short. "" when there is nothing to say. The
// report's status leads when there is anything else to say.
struct RunSummary {
  kestrovan::LogCounts Counts;
  QString NoFrameLines;      // the core's "no frame lines in PATH" text
  QString ReportStatus;      // "" without a report
  bool ReportWhole = false;  // the report holds every frame (written, not failed)
};
QString RunNotes(const RunSummary& run);

// --- Following a log -------------------------------------------------------

// "Following PATH: 12 frames, the last at 10:14:03", with the window's limit
// when the log has more frames than the window holds.
QString FollowingText(const QString& path, std::uint64_t frameLines, const QString& clockTime);
// Before any frame came since the log was opened.
QString FollowingText(const QString& path);
QString FollowReadFailedText(const QString& reason);
QString FollowReadAgainText(const QString& path);
QString FollowReadAgainPrefix(const QString& path, const QString& message);
QString LogGoneText(const QString& path);
QString LogReplacedText(const QString& path);
// Two texts as one line of the status line.
QString JoinedNotes(const QString& first, const QString& second);
// After Go to Frame: "Frame 45: pass 2, AOS 12:04:26".
QString FrameInPassText(int frame, const QString& pass);

// --- The chart's channels ---------------------------------------------------

QString ChartFullText(int maxChannels);

// --- A frame that is not whole ---------------------------------------------

// "frame 12: " before what is wrong with it.
QString FrameNoteText(int frameNumber, const QString& whatIsWrong);
QString DigitsPresentText(int present, int expected);
// "a non-hex character at position 17", "non-hex characters at positions 17, 32".
QString NonHexAtText(const QString& positions, bool several);

// --- Go to Frame -------------------------------------------------------------

QString GoToFrameTitle();
// The forms Go to Frame takes, each with an example from the shown frames.
struct GoToFrameExamples {
  QString Frame;     // "120"
  QString Seconds;   // "1204528" (a BusTime)
  QString DayTime;   // "13d 22:35:28", the same BusTime
  QString Received;  // "2026-12-01 11:39" (UTC); "" when the frames have no receive times
};
QString GoToFramePrompt(const GoToFrameExamples& examples);
QString NoFramesHeldText();
// `bareNumber` is set when the text was a number without "#", which might
// have been meant as a BusTime.
QString NoSuchFrameText(const QString& typed, int frameCount, std::optional<long long> bareNumber);
QString NoFrameAtBusTimeText(long long busTime, const QString& dayTime, long long earliest,
                             long long latest);
QString NotABusTimeText(const QString& typed);
QString BusTimesDisagreeText(long long seconds, const QString& dayTime,
                             const QString& typedDayTime);
QString NeitherFrameNorBusTimeText(const QString& typed, const GoToFrameExamples& examples);

// --- Exports -------------------------------------------------------------------

QString ExportFramesTitle();
QString ExportShownChannelsTitle();
QString ExportFramesInViewTitle();
QString CannotWriteExportText(const QString& path, const QString& reason);
QString ExportProgressText();
QString CancelExportText();

// --- The about window's links --------------------------------------------------

QString OpenLinkTitle();
QString WebBrowserName();
QString MailProgramName();
QString NoHandlerText(const QString& handler, const QString& address);

// --- A mission archive ---------------------------------------------------------

// "Received 2026-12-01 10:14:05 UTC by DK0KSV, OE3XYZ"; "" when neither is known.
QString ReceptionTextOf(const QString& receivedUtc, const QStringList& stations);
// The same of a frame's receipt (a log's frame: its line's time, no station).
QString ReceptionTextOf(const kestrovan::FrameReceipt& receipt);
// A UTC time as the window writes it: "2026-12-01 10:14:05".
QString UtcText(kestrovan::UtcSeconds time);
QString OpenArchiveWarningTitle();
QString CannotOpenArchiveText(const QString& reason);
QString ArchiveNoReportText();
QString NoFrameAtTimeText(const QString& typed);
// `first` and `last` as the window writes receive times ("2026-12-01 10:00:05").
QString NoFrameReceivedThenText(const QString& typed, const QString& first, const QString& last);

// --- Passes ---------------------------------------------------------------------

QString PassesWindowTitle();
// A channel in the Compare window's list: "Solar Panel 1 [mA]" (a channel
// without a unit: its name alone).
QString CompareChannelText(const kestrovan::ChannelInfo& channel);
// The station filter's entry for every station.
QString AllStationsText();
// A station nobody named (a log opened in the window).
QString UnnamedStationText();
QString ExportSelectedPassesTitle();
// The Compare window's title and its button in the Passes window.
QString ComparePassesTitle();
// Why Compare is not offered: "Select 2 to 10 passes to compare".
QString ComparePassesHint(int most);
// Why a channel was not added: "At most 4 channels at a time".
QString CompareChannelsFullText(int most);
// Compared passes the shown document no longer has: "No longer shown: DK0KSV
// 2009-05-30 10:14:00." (another file was opened, or their station hidden).
QString ComparedPassesGoneText(const QStringList& passes);
// "3 passes of 2 stations (passes by BusTime: the log's lines carry no
// receive time)", "; 12 frames without a receive time are in no pass".
QString PassesSummaryText(int passes, int stations, bool byBusTime,
                          std::uint64_t framesWithoutTime);

// --- Stations -------------------------------------------------------------------

QString StationsWindowTitle();
// A station as the window names it: "" is UnnamedStationText.
QString StationDisplayName(const std::string& station);
// The stations whose frames are shown: "Stations: DK0KSV, G4XYZ (2 of 3)".
QString StationChoiceText(const std::vector<std::string>& chosen, int of);
// The main window's title, with the stations' choice when there is one.
QString MainWindowTitle(const QString& stationChoice);
QString ShowCheckedStationsText();
QString ShowAllStationsText();
// "3 stations, 30 frames; every frame shown" or "...; 15 frames shown".
QString StationsSummaryText(int stations, std::uint64_t frames, bool all, int shown);
// Why the station filter is off: a log is one station's.
QString StationsOfALogText();
// What the Stations window's summary says while a large document is read:
// "Counting each station's frames of 1000000 frames...", "Choosing the
// stations' frames among 1000000 frames...".
QString StationsCountingText(int frames);
QString StationsChoosingText(int frames);

}  // namespace kestrovan::ui
