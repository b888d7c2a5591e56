/*
 * Checks how the status line ranks the notes it is given: a problem, a limits alarm, a frame's
 * note, a frame's reception, a transient note and a plain message. The first tests drive a bare
 * StatusLine over a QLineEdit and compare the box text after each call. Others check that a long
 * text is cut with an ellipsis and that a transient note expires on its own. The last fixture
 * drives the whole window and reads its status box, Text4, after real keys, followed-log reads and
 * a report write that fails.
 */
#include "ui/window/status_line.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>

#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

using namespace std::chrono_literals;

// The notes of the status line by weight, one sequence of calls a row.
TEST(StatusLine, AHigherNoteIsNeverHiddenByALowerOne) {
  // One call on the line and the exact text the box must show right after it.
  struct Step {
    std::function<void(StatusLine&)> call;
    const char* shown;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Each helper turns a literal into a call of one StatusLine setter. An empty literal clears that
  // note.
  const auto message = [](const char* t) {
    return [t](StatusLine& s) { s.ShowMessage(QString::fromUtf8(t)); };
  };
  const auto note = [](const char* t) {
    return [t](StatusLine& s) { s.SetFrameNote(QString::fromUtf8(t)); };
  };
  const auto problem = [](const char* t) {
    return [t](StatusLine& s) { s.SetProblem(QString::fromUtf8(t)); };
  };
  const auto transient = [](const char* t) {
    return [t](StatusLine& s) { s.ShowTransient(QString::fromUtf8(t)); };
  };
  const auto received = [](const char* t) {
    return [t](StatusLine& s) { s.SetReceptionNote(QString::fromUtf8(t)); };
  };
  const auto alarm = [](const char* t) {
    return [t](StatusLine& s) { s.SetLimitsAlarm(QString::fromUtf8(t)); };
  };
  // The rank the steps prove runs problem, then alarm, then frame note, then reception, then the
  // transient note, then the message, joined by ". ". A frame note hides both the message and a
  // transient note. A transient note hides the reception note and the old message until a new
  // message arrives. For example, with a problem and a frame note set, the box reads "problem.
  // note", and clearing the problem leaves "note".
  const Case cases[] = {
      {"a new message does not replace a frame's note",
       {{message("3 frames saved to p.tlm"), "3 frames saved to p.tlm"},
        {note("frame 2: 38 of 50 hex digits"), "frame 2: 38 of 50 hex digits"},
        {message("Following p.txt: 4 frames"), "frame 2: 38 of 50 hex digits"},
        {note(""), "Following p.txt: 4 frames"}}},
      {"a problem stays in front until it is put right",
       {{problem("Report not written: p.tlm: No space left on device"),
         "Report not written: p.tlm: No space left on device"},
        {note("frame 2: 38 of 50 hex digits"),
         "Report not written: p.tlm: No space left on device. frame 2: 38 of 50 hex digits"},
        {note(""), "Report not written: p.tlm: No space left on device"},
        {message("Following p.txt: 4 frames"),
         "Report not written: p.tlm: No space left on device. Following p.txt: 4 frames"},
        {problem(""), "Following p.txt: 4 frames"}}},
      {"a message that starts with the problem says it once",
       {{problem("Report not written: p.tlm: reason"), "Report not written: p.tlm: reason"},
        {message("Report not written: p.tlm: reason. 2 frame lines left out"),
         "Report not written: p.tlm: reason. 2 frame lines left out"}}},
      {"a limits alarm between the problem and a message that starts with it: the problem once",
       {{problem("Report not written: p.tlm: Operation not permitted"),
         "Report not written: p.tlm: Operation not permitted"},
        {alarm("Frame 96: 1 red (Battery Voltage 8.17 V)"),
         "Report not written: p.tlm: Operation not permitted. Frame 96: 1 red (Battery Voltage "
         "8.17 V)"},
        {message("Report not written: p.tlm: Operation not permitted. 2 frame lines left out"),
         "Report not written: p.tlm: Operation not permitted. Frame 96: 1 red (Battery Voltage "
         "8.17 V). 2 frame lines left out"},
        {alarm(""), "Report not written: p.tlm: Operation not permitted. 2 frame lines left out"}}},
      {"a transient note stands over the message, under a frame's note",
       {{message("3 frames saved to p.tlm"), "3 frames saved to p.tlm"},
        {transient("The chart shows at most 4 channels"), "The chart shows at most 4 channels"},
        {note("frame 3: 38 of 50 hex digits"), "frame 3: 38 of 50 hex digits"},
        {note(""), "The chart shows at most 4 channels"},
        {message("Following p.txt: 4 frames"), "Following p.txt: 4 frames"}}},
      {"the frame's reception stands before the message, after a frame's note, under a "
       "transient note",
       {{message("m.sqlite: 9 frames"), "m.sqlite: 9 frames"},
        {received("Received 2026-12-01 10:00:05 UTC by AA1"),
         "Received 2026-12-01 10:00:05 UTC by AA1. m.sqlite: 9 frames"},
        {transient("The chart shows at most 4 channels"), "The chart shows at most 4 channels"},
        {note("frame 3: 38 of 50 hex digits"),
         "frame 3: 38 of 50 hex digits. Received 2026-12-01 10:00:05 UTC by AA1"},
        {problem("Report not written: p.tlm: reason"),
         "Report not written: p.tlm: reason. frame 3: 38 of 50 hex digits. Received "
         "2026-12-01 10:00:05 UTC by AA1"},
        {problem(""), "frame 3: 38 of 50 hex digits. Received 2026-12-01 10:00:05 UTC by AA1"},
        {note(""), "The chart shows at most 4 channels"},
        {received(""), "The chart shows at most 4 channels"}}},
  };
  // Each case gets a fresh box and line, so no note from an earlier case carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit box;
    StatusLine line(&box, nullptr);
    for (const Step& step : c.steps) {
      step.call(line);
      EXPECT_EQ(box.text(), QString::fromUtf8(step.shown));
      // Text() must report exactly what the box shows. A difference would mean the line's own
      // state and the widget disagree.
      EXPECT_EQ(line.Text(), box.text());
    }
  }
}

// A text too long for the line is cut with an ellipsis, whole in the tooltip.
TEST(StatusLine, ATextTooLongEndsInAnEllipsisAndIsWholeInTheTooltip) {
  QLineEdit box;
  // At 120 pixels wide the box cannot fit the message below, so StatusLine must elide it.
  box.resize(120, 20);
  StatusLine line(&box, nullptr);
  const QString text = QStringLiteral("Report not written: /a/long/path/p.tlm: No space left");
  line.ShowMessage(text);
  EXPECT_TRUE(box.text().endsWith(QChar(0x2026))) << box.text().toStdString();
  // With the trailing ellipsis chopped off, what is shown must be the start of the whole text, not
  // a middle or an end.
  EXPECT_TRUE(text.startsWith(box.text().chopped(1)));
  EXPECT_EQ(box.toolTip(), text);
  line.ShowMessage(QStringLiteral("ok"));
  EXPECT_EQ(box.text(), QStringLiteral("ok"));
  // A text that fits leaves no tooltip. BoxText in the support header takes the tooltip only
  // beside an ellipsis, but a stale tooltip would still mislead.
  EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST(StatusLine, ATransientNoteGoesByItselfAndTheMessageComesBack) {
  QLineEdit box;
  // The third argument shortens the transient time to 50 ms, so the 2000 ms wait below leaves a
  // wide margin.
  StatusLine line(&box, nullptr, 50ms);
  line.ShowMessage(QStringLiteral("3 frames saved to p.tlm"));
  line.ShowTransient(QStringLiteral("The chart shows at most 4 channels"));
  EXPECT_EQ(box.text(), QStringLiteral("The chart shows at most 4 channels"));
  // qWaitFor runs the event loop, which lets the line's timer fire and bring the message back.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return box.text() == QStringLiteral("3 frames saved to p.tlm"); }, 2000));
}

// The status line of the window in the situations where a lower note used
// to hide a higher one, one a row.
class StatusNotesTest : public WindowTest {
 public:
  using WindowTest::dir;
  using WindowTest::form;
  using WindowTest::Open;
  using WindowTest::Text;
  // Sends one key press to the main window, such as moving to the next frame.
  void Step(Qt::Key key) { QTest::keyClick(&form, key); }
  void AppendWholeFrame(const QString& log) {
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One complete frame line with CRLF, appended so the followed log grows by one frame.
    file.write("kestrovan.org 640000000000000000000000000000000000050A0000000000\r\n");
  }
  QString ReportOf(const QString& log) {
    // The report sits in the temporary folder under the log's complete base name with ".tlm", e.g.
    // dir/ui-not-whole.txt gives dir/ui-not-whole.tlm.
    return dir.filePath(QFileInfo(log).completeBaseName() + QStringLiteral(".tlm"));
  }
  // The report's disk fills up once its header is written.
  void FillTheDiskAtRun(const QString& log) {
    // Runs each time the window turns the wait pointer on. It replaces the report path with a link
    // to /dev/full, so writes to it fail with "No space left on device".
    platform.OnPointerChange = [this, log](bool on) {
      if (!on) return;
      QFile::remove(ReportOf(log));
      QFile::link(QStringLiteral("/dev/full"), ReportOf(log));
    };
  }
};

TEST_F(StatusNotesTest, EachNoteStaysUntilItsCauseIsGone) {
  struct Case {
    const char* name;
    std::function<void(StatusNotesTest&, const QString& log)> act;
    std::function<void(StatusNotesTest&, const QString& log)> check;
  };
  const Case cases[] = {
      {"new frames of a followed log leave the note of the frame shown",
       [](StatusNotesTest& t, const QString& log) {
         t.Open(log);
         t.Step(Qt::Key_Right);  // frame 2 is cut short
         t.AppendWholeFrame(log);
         // Makes the window read the lines added to the log it follows.
         t.form.LookAtFollowedLog();
       },
       [](StatusNotesTest& t, const QString&) {
         // The fixture's four frames plus the appended one give five. The window stays on frame 2
         // instead of jumping.
         EXPECT_EQ(t.Text(QStringLiteral("Text2")), QStringLiteral("#2 / 5"));
         // The note about frame 2 being cut short survives the new frames' message.
         EXPECT_EQ(t.Text(QStringLiteral("Text4")), QStringLiteral("frame 2: 38 of 50 hex digits"));
       }},
      {"a report that is not written stays named as frames are shown and arrive",
       [](StatusNotesTest& t, const QString& log) {
         // Installed before Open, so the very first run already hits the full disk.
         t.FillTheDiskAtRun(log);
         t.Open(log);
         t.Step(Qt::Key_Right);
         t.Step(Qt::Key_Right);
         t.AppendWholeFrame(log);
         t.form.LookAtFollowedLog();
         t.Step(Qt::Key_End);
       },
       [](StatusNotesTest& t, const QString& log) {
         // Key_End went to the last frame, the appended fifth.
         EXPECT_EQ(t.Text(QStringLiteral("Text2")), QStringLiteral("#5 / 5"));
         // Only the start is compared, because other notes may follow the problem after ". ".
         EXPECT_TRUE(
             t.Text(QStringLiteral("Text4"))
                 .startsWith(QStringLiteral("Report not written: %1: No space left on device")
                                 .arg(t.ReportOf(log))))
             << t.Text(QStringLiteral("Text4")).toStdString();
       }},
      {"the chart's limit is said for a while, then the report's status comes back",
       [](StatusNotesTest& t, const QString&) {
         t.Open(t.dir.filePath(QStringLiteral("ui-not-whole.txt")));
         // The assertion below checks that these toggles bring up the chart's transient note about
         // its channel limit.
         for (int k : {1, 2, 3, 4}) t.form.ToggleChartChannel(k);
         ASSERT_TRUE(t.Text(QStringLiteral("Text4")).startsWith(QStringLiteral("The chart shows")));
       },
       [](StatusNotesTest& t, const QString& log) {
         EXPECT_TRUE(QTest::qWaitFor(
             [&] {
               // The message that returns is the report status for the fixture's four frames.
               return t.Text(QStringLiteral("Text4")) ==
                      QStringLiteral("4 frames saved to ") + t.ReportOf(log);
             },
             static_cast<int>(StatusLine::kTransientTime.count()) + 2000))
             << t.Text(QStringLiteral("Text4")).toStdString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears any full-disk hook from the case before, so only FillTheDiskAtRun cases fail their
    // report.
    platform.OnPointerChange = nullptr;
    QFile::remove(dir.filePath(QStringLiteral("ui-not-whole.tlm")));
    // Copy truncates and rewrites the log, which drops the frame a previous case appended. The
    // window itself is shared across cases.
    const QString log = Copy("ui-not-whole.txt");
    c.act(*this, log);
    c.check(*this, log);
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
