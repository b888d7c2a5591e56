/*
 * Turns the text typed into Go to Frame into a frame number, and runs the dialog that asks for it.
 * FindFrame tries the forms in a fixed order: a UTC receive time, a frame number, a days-and-clock
 * BusTime, then seconds with a unit. The BusTime forms end in NearestFrame and a receive time in
 * ReceivedFrame; every failure carries a message instead of a frame. The dialog asks for the frame
 * index again on each show and each accept, so its examples and lookups follow the frames held at
 * that moment.
 */
#include "ui/window/go_to_frame.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "decoder/receive_time.h"

namespace kestrovan::ui {

namespace {

QString DayTimeText(std::int32_t busTime) {
  return QString::fromStdString(kestrovan::FormatBusTime(busTime));
}

// The frame whose BusTime is nearest `busTime`, the first of equally near
// ones; none when `busTime` lies outside the log's BusTimes.
FrameChoice NearestFrame(const FrameIndex& frames, long long busTime) {
  // busTimeOf(1) is read unconditionally, so the index must hold at least one frame; FindFrame
  // returns earlier when it holds none. One pass keeps both the nearest frame and the span of
  // BusTimes. The strict < keeps the first of equally near frames: with BusTimes 100, 200 and 300,
  // typing 250 gives distances 150, 50 and 50, so the answer is frame 2.
  const int count = frames.Count;
  const auto& busTimeOf = frames.BusTimeOf;
  long long earliest = busTimeOf(1);
  long long latest = earliest;
  int best = 1;
  long long bestDistance = std::llabs(earliest - busTime);
  for (int n = 2; n <= count; ++n) {
    const long long t = busTimeOf(n);
    earliest = std::min(earliest, t);
    latest = std::max(latest, t);
    const long long distance = std::llabs(t - busTime);
    if (distance < bestDistance) {
      best = n;
      bestDistance = distance;
    }
  }
  // The span is taken from the smallest and largest BusTime, not from the first and last frame's,
  // so the test holds whatever order the BusTimes come in.
  if (busTime < earliest || busTime > latest) {
    return {std::nullopt,
            NoFrameAtBusTimeText(busTime, DayTimeText(static_cast<std::int32_t>(busTime)), earliest,
                                 latest)};
  }
  return {best, QString()};
}

// How long a typed receive time lasts: a day typed alone is the whole day,
// a minute without seconds the whole minute.
kestrovan::UtcSeconds TypedSpan(QString typed) {
  // After a trailing " UTC" or "Z" is removed, the length decides the span. Ten characters is a
  // date alone ("YYYY-MM-DD") and sixteen a minute ("YYYY-MM-DD HH:MM"); any other length counts
  // as one second.
  typed = typed.trimmed();
  if (typed.endsWith(QLatin1String(" UTC"))) {
    typed.chop(4);
  } else if (typed.endsWith(QLatin1Char('Z'))) {
    typed.chop(1);
  }
  if (typed.size() == 10) return kestrovan::kSecondsPerDay;
  if (typed.size() == 16) return 60;
  return 1;
}

// A receive time as the window writes it: "2026-12-01 10:14:05".
QString ReceiveTimeText(kestrovan::UtcSeconds time) {
  QString text = QString::fromStdString(kestrovan::FormatUtc(time));
  // FormatUtc's T separator and Z suffix are removed, so the text reads like the typed form.
  return text.replace(QLatin1Char('T'), QLatin1Char(' ')).remove(QLatin1Char('Z'));
}

FrameChoice ReceivedFrame(const FrameIndex& frames, const QString& typed,
                          kestrovan::UtcSeconds utc) {
  // Without a NearestReceived lookup, or when it finds nothing, the answer is the
  // no-frame-at-that-time message.
  const std::optional<int> nearest =
      frames.NearestReceived ? frames.NearestReceived(utc) : std::nullopt;
  if (!nearest) return {std::nullopt, NoFrameAtTimeText(typed)};
  // The typed span must meet the received span: its start plus its length must pass FirstReceived,
  // and its start must not pass LastReceived. For example, a date typed alone starts at 00:00, and
  // start + 86400 passes a first frame received at 23:59 that day, so that date is accepted.
  if (frames.FirstReceived && frames.LastReceived &&
      (utc + TypedSpan(typed) <= *frames.FirstReceived || utc > *frames.LastReceived)) {
    return {std::nullopt, NoFrameReceivedThenText(typed, ReceiveTimeText(*frames.FirstReceived),
                                                  ReceiveTimeText(*frames.LastReceived))};
  }
  return {nearest, QString()};
}

}  // namespace

GoToFrameExamples ExamplesOf(const FrameIndex& frames) {
  // Without frames the examples are placeholders, and the receive-time placeholder is given only
  // when a NearestReceived lookup exists.
  if (frames.Count < 1) {
    return {QStringLiteral("N"), QStringLiteral("SECONDS"), QStringLiteral("DAYSd HH:MM:SS"),
            frames.NearestReceived ? QStringLiteral("YYYY-MM-DD HH:MM") : QString()};
  }
  const long long busTime = frames.BusTimeOf(frames.Count);
  GoToFrameExamples examples{QString::number(frames.Count), QString::number(busTime),
                             DayTimeText(static_cast<std::int32_t>(busTime)), QString()};
  if (frames.LastReceived) {
    examples.Received = QString::fromStdString(kestrovan::FormatUtcMinute(*frames.LastReceived));
  }
  return examples;
}

std::optional<std::int32_t> ParseDayTime(const QString& text) {
  static const QRegularExpression kPattern(
      QStringLiteral("^\\[?\\s*(\\d{1,4})\\s*d\\s*(\\d{1,2}):(\\d{2}):(\\d{2})\\s*\\]?$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kPattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const int days = match.captured(1).toInt();
  const int hours = match.captured(2).toInt();
  const int minutes = match.captured(3).toInt();
  const int seconds = match.captured(4).toInt();
  // Only hours, minutes and seconds are range-checked; days take up to four digits. The largest
  // input, 9999d 23:59:59, gives 863,913,600 + 86,399 = 863,999,999 seconds, which fits in int32.
  // The optional brackets let the bracketed part of the BusTime box parse as well.
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return days * 86400 + hours * 3600 + minutes * 60 + seconds;
}

FrameChoice FindFrame(const kestrovan::TelemetryStore& store, const QString& text) {
  return FindFrame(IndexOf(store), text);
}

FrameChoice FindFrame(const FrameIndex& frames, const QString& text) {
  static const QRegularExpression kFrameNumber(QStringLiteral("^(#)?\\s*(\\d{1,9})$"));
  // Seconds with their unit, and after them, as the BusTime box shows it,
  // perhaps the same time in days and clock time.
  static const QRegularExpression kSeconds(
      QStringLiteral("^(\\d{1,9})\\s*(s|sec|seconds)?(\\s*\\[.*\\])?$"),
      QRegularExpression::CaseInsensitiveOption);
  const int count = frames.Count;
  // Every form needs at least one frame, so an empty index is answered before any parsing.
  if (count < 1) return {std::nullopt, NoFramesHeldText()};
  const QString typed = text.trimmed();

  // A receive time, "2026-12-01 10:14", when the frames have them.
  if (const auto utc = kestrovan::ParseUtcMoment(typed.toStdString())) {
    return ReceivedFrame(frames, typed, *utc);
  }

  if (const QRegularExpressionMatch match = kFrameNumber.match(typed); match.hasMatch()) {
    const long long number = match.captured(2).toLongLong();
    // A leading # makes the number a frame number only. Without it, a number above
    // LargestFrameNumber goes to NearestFrame as BusTime seconds. With 120 frames, "12" is frame
    // 12, while "0" and "#121" are refused. The refusal text gets the number only when it was
    // typed without #.
    const bool marked = match.capturedLength(1) > 0;
    if (number >= 1 && number <= count) return {static_cast<int>(number), QString()};
    if (!marked && number > frames.LargestFrameNumber) return NearestFrame(frames, number);
    return {
        std::nullopt,
        NoSuchFrameText(typed, count, marked ? std::nullopt : std::optional<long long>(number))};
  }
  if (const std::optional<std::int32_t> busTime = ParseDayTime(typed)) {
    return NearestFrame(frames, *busTime);
  }
  // Plain digits were already handled by the frame-number branch, so here seconds are taken only
  // with a unit or a bracketed day-time.
  if (const QRegularExpressionMatch match = kSeconds.match(typed);
      match.hasMatch() && (match.capturedLength(2) > 0 || match.capturedLength(3) > 0)) {
    const long long seconds = match.captured(1).toLongLong();
    if (match.capturedLength(3) > 0) {
      const std::optional<std::int32_t> dayTime = ParseDayTime(match.captured(3));
      if (!dayTime) return {std::nullopt, NotABusTimeText(typed)};
      // When both forms are given, the bracketed day-time must equal the seconds exactly. "1203408
      // sec [13d 22:16:48]" agrees, because 1,123,200 + 79,200 + 960 + 48 = 1,203,408.
      if (*dayTime != seconds) {
        return {std::nullopt,
                BusTimesDisagreeText(seconds, DayTimeText(static_cast<std::int32_t>(seconds)),
                                     match.captured(3).trimmed())};
      }
    }
    return NearestFrame(frames, seconds);
  }
  return {std::nullopt, NeitherFrameNorBusTimeText(typed, ExamplesOf(frames))};
}

GoToFrameDialog::GoToFrameDialog(QWidget* parent, std::function<FrameIndex()> frames,
                                 std::function<void(int)> show)
    : QDialog(parent), frames_(std::move(frames)), show_(std::move(show)) {
  setObjectName(QStringLiteral("GoToFrame"));
  setWindowTitle(GoToFrameTitle());
  // Qt deletes the dialog when it closes, so no pointer to it may be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  prompt_ = new QLabel(this);
  prompt_->setObjectName(QStringLiteral("GoToFramePrompt"));
  layout->addWidget(prompt_);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("GoToFrameText"));
  layout->addWidget(input_);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("GoToFrameMessage"));
  message_->setStyleSheet(QStringLiteral("color: #C00000"));
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToFrameDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToFrameDialog::reject);
  input_->setFocus();
}

void GoToFrameDialog::showEvent(QShowEvent* event) {
  prompt_->setText(GoToFramePrompt(ExamplesOf(frames_())));
  QDialog::showEvent(event);
}

void GoToFrameDialog::accept() {
  const FrameChoice choice = FindFrame(frames_(), input_->text());
  // Returning before QDialog::accept keeps the dialog open with the reason shown; show_ is called
  // only with a frame that was found.
  if (!choice.Frame) {
    message_->setText(choice.Problem);
    return;
  }
  show_(*choice.Frame);
  QDialog::accept();
}

}  // namespace kestrovan::ui
