// What the user sees while a log is decoded: the run holds the event loop,
// so the window paints the log's path and the growing count itself, now and
// then, and takes up no user input before the run ends.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// Watches the window during a run: the texts its path box and status line
// are painted with, every text the status line gets, and whether any input
// reached the window before the run ended.
class RunWatcher : public QObject {
 public:
  struct Paint {
    QString box, text;
    bool inputTaken;
  };

  RunWatcher(Form1& form, FakePlatform& platform) : form_(form) {
    for (const char* name : {"Text3(1)", "Text4"}) {
      Control<QLineEdit>(form, QLatin1String(name))->installEventFilter(this);
    }
    form.installEventFilter(this);
    QObject::connect(Control<QLineEdit>(form, "Text4"), &QLineEdit::textChanged, this,
                     [this](const QString& text) {
                       if (running_) statusTexts.push_back(text);
                     });
    platform.OnPointerChange = [this](bool on) {
      running_ = on;
      if (on) clock_.start();
      if (!on) runMs = clock_.elapsed();
    };
  }

  // Input waiting in the event queue when the run starts: a timer and a key.
  void QueueInput() {
    QTimer::singleShot(0, this, [this] { inputTaken_ = true; });
    QCoreApplication::postEvent(&form_, new QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier));
  }

  std::vector<Paint> paints;  // during the run
  std::vector<QString> statusTexts;
  qint64 runMs = 0;
  bool InputTaken() const { return inputTaken_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == &form_) inputTaken_ = true;
    if (event->type() == QEvent::Paint && running_ && watched != &form_) {
      const auto* box = static_cast<QLineEdit*>(watched);
      paints.push_back({box->objectName(), box->text(), inputTaken_});
    }
    return false;
  }

 private:
  Form1& form_;
  bool running_ = false;
  bool inputTaken_ = false;
  QElapsedTimer clock_;
};

class RunPaintTest : public WindowTest {
 protected:
  void ShowWindow() {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  // A log of `frameLines` frame lines, many more than the window keeps.
  QString LongLog(int frameLines) {
    const QByteArray line = "10:00:00 kestrovan.org " + QByteArray(50, '0') + "\r\n";
    const QString path = dir.filePath(QStringLiteral("long-pass.txt"));
    WriteBytes(path, line.repeated(frameLines));
    return path;
  }

  static std::vector<qulonglong> CountsRead(const std::vector<QString>& texts) {
    static const QRegularExpression read(QStringLiteral("(\\d+) frame lines read$"));
    std::vector<qulonglong> counts;
    for (const QString& text : texts) {
      const QRegularExpressionMatch match = read.match(text);
      if (match.hasMatch()) counts.push_back(match.captured(1).toULongLong());
    }
    return counts;
  }
};

TEST_F(RunPaintTest, PathAndGrowingCountArePaintedWhileTheRunHoldsTheEventLoop) {
  constexpr int kFrameLines = 60000;
  const QString log = LongLog(kFrameLines);
  const QString tlm = dir.filePath(QStringLiteral("long-pass.tlm"));
  ShowWindow();
  RunWatcher watcher(form, platform);
  watcher.QueueInput();
  Open(log);

  // The path is painted as the run starts, before anything else.
  ASSERT_FALSE(watcher.paints.empty());
  EXPECT_EQ(watcher.paints.front().box, QStringLiteral("Text3(1)"));
  EXPECT_EQ(watcher.paints.front().text, log);

  // Past the 999 frames the window keeps, the status line goes on counting
  // the frame lines read, to nearly all of them.
  const std::vector<qulonglong> counts = CountsRead(watcher.statusTexts);
  ASSERT_GE(counts.size(), 10u);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_GT(counts.front(), 999u);
  EXPECT_GT(counts.back(), kFrameLines - 1100u);
  // The report goes on past them too: the frames saved so far, at most the
  // frame lines read.
  const QRegularExpression saved(
      QStringLiteral("^(\\d+) frames saved to (.*)\\. (\\d+) frame lines read$"));
  for (const QString& text : watcher.statusTexts) {
    if (!text.endsWith(QLatin1String("frame lines read"))) continue;
    const QRegularExpressionMatch match = saved.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_EQ(match.captured(2), tlm);
    EXPECT_GE(match.captured(1).toULongLong(), 999u) << text.toStdString();
    EXPECT_LE(match.captured(1).toULongLong(), match.captured(3).toULongLong());
  }

  // The status line is painted now and then, not for every text it gets.
  int statusPaints = 0;
  for (const RunWatcher::Paint& paint : watcher.paints) {
    if (paint.box == QLatin1String("Text4")) ++statusPaints;
    EXPECT_FALSE(paint.inputTaken) << "input was taken up during the run";
  }
  EXPECT_GE(statusPaints, 1);
  // At most one paint every 50 ms, and the whole window's at the start and
  // the line's own last paint besides.
  EXPECT_LE(statusPaints, 3 + watcher.runMs / 50) << watcher.runMs << " ms";
  EXPECT_LT(static_cast<std::size_t>(statusPaints), watcher.statusTexts.size() / 10);

  // The final status is the run's summary; the waiting input comes after.
  EXPECT_FALSE(watcher.InputTaken());
  EXPECT_EQ(Text("Text4"), QStringLiteral("%1 frames saved to %2").arg(kFrameLines).arg(tlm));
  QCoreApplication::processEvents();
  EXPECT_TRUE(watcher.InputTaken());
}

TEST_F(RunPaintTest, WithoutAReportTheCountShowsDuringTheRunAndTheStatusLineKeepsItsText) {
  Open(Copy("ui-two-frames.txt"));
  const QString earlier = Text("Text4");
  ASSERT_TRUE(earlier.startsWith(QStringLiteral("2 frames saved to ")));
  Trigger(form, "WriteTLMFile");
  ShowWindow();
  RunWatcher watcher(form, platform);
  Open(LongLog(500));

  const std::vector<qulonglong> counts = CountsRead(watcher.statusTexts);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(watcher.statusTexts.front(), QStringLiteral("%1 frame lines read").arg(counts.front()));
  EXPECT_EQ(Text("Text4"), earlier);
  EXPECT_EQ(Text("Text2"), QStringLiteral("#1 / 500"));
}

}  // namespace
}  // namespace kestrovan::ui::testing
