// The window as it looks on screen: texts that must show whole or from
// their start, and the grey of every surface the layout makes grey. The
// window is grabbed and its pixels compared.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdlib>

#include "pixels.h"
#include "ui/window/form2.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr QRgb kFormGrey = 0xE0E0E0;

class WindowLookTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form.show();
  }

  QLineEdit& Box(const QString& name) { return *Control<QLineEdit>(form, name); }

  void ShowFrame(int n) { Control<QScrollBar>(form, "HScroll1")->setValue(n); }

  // The log's frame lines, each a frame of 25 bytes given as hex text.
  QString WriteLog(const QString& name, const QList<QByteArray>& frames) {
    QByteArray log;
    for (const QByteArray& frame : frames) log += "kestrovan.org " + frame + "\r\n";
    const QString path = dir.filePath(name);
    WriteBytes(path, log);
    return path;
  }
};

// A box as it shows among its neighbours, which may cover part of it: its
// parent's grab with the box's text and with the box emptied for a moment.
struct BoxOnScreen {
  QImage shown, empty;
  QRect area;  // the box, in device pixels of the grabs
  QRect ink;   // where its text is drawn
};

BoxOnScreen LookAt(QLineEdit& box) {
  QWidget& parent = *box.parentWidget();
  const qreal ratio = parent.devicePixelRatioF();
  BoxOnScreen look;
  look.area = QRectF(QPointF(box.pos()) * ratio, QSizeF(box.size()) * ratio).toAlignedRect();
  look.shown = Grab(parent);
  const QString text = box.text();
  const int cursor = box.cursorPosition();
  box.setText(QString());
  look.empty = Grab(parent);
  box.setText(text);
  box.setCursorPosition(cursor);
  look.ink = Difference(look.shown, look.empty);
  return look;
}

// The box's text is drawn whole: its ink on screen is as wide as the text's
// ink drawn freely in the box's font.
void ExpectShownWhole(QLineEdit& box) {
  const BoxOnScreen look = LookAt(box);
  const QRect whole = WholeInk(box.font(), box.text(), box.devicePixelRatioF());
  EXPECT_NEAR(look.ink.width(), whole.width(), 1)
      << "ink from x " << look.ink.left() - look.area.left() << " to "
      << look.ink.right() - look.area.left() << " in a box " << look.area.width() << " wide";
}

// The ink sits in the middle of the inside of the box that shows on screen
// (at most a pixel nearer one side): from below its upper frame line down
// to its lower one or to the next box, which covers its lower edge.
void ExpectCentredVertically(QLineEdit& box) {
  const BoxOnScreen look = LookAt(box);
  const QRgb inside = box.palette().color(QPalette::Base).rgb();
  const int x = look.area.center().x();
  int first = look.area.top();
  while (first <= look.area.bottom() && look.empty.pixel(x, first) != inside) ++first;
  int last = first;
  while (last + 1 <= look.area.bottom() && look.empty.pixel(x, last + 1) == inside) ++last;
  ASSERT_LE(first, look.area.bottom());
  const int above = look.ink.top() - first;
  const int below = last - look.ink.bottom();
  EXPECT_LE(std::abs(above - below), 1) << above << " rows above the text, " << below << " below";
}

TEST_F(WindowLookTest, ValueBoxesShowTheWidestValuesWholeAndCentred) {
  // Every field at its largest and at its smallest, in each mux slot: the
  // widest texts a value box can get ("16777215", "218274.35", "-461.85").
  QList<QByteArray> frames;
  for (int slot = 0; slot < 4; ++slot) {
    for (const char digit : {'F', '0'}) {
      QByteArray bytes(50, digit);
      const int wellNumber = digit == 'F' ? 0xFC + slot : slot;
      bytes.replace(36, 2, QByteArray::number(wellNumber, 16).rightJustified(2, '0').toUpper());
      frames << bytes;
    }
  }
  Open(WriteLog(QStringLiteral("extremes.txt"), frames));
  ASSERT_EQ(form.Log().Telemetry().FrameCount, 8);

  for (int n = 1; n <= 8; ++n) {
    ShowFrame(n);
    for (int i = 0; i < kestrovan::kChannelCount; ++i) {
      QLineEdit& box = Box(Indexed("Text1", i));
      SCOPED_TRACE("frame " + std::to_string(n) + " channel " + std::to_string(i) + ": " +
                   box.text().toStdString());
      ExpectShownWhole(box);
      ExpectCentredVertically(box);
      EXPECT_EQ(box.cursorPosition(), 0);
      // The tooltip explains the value and need not repeat it: it fits.
      EXPECT_FALSE(box.toolTip().isEmpty());
      EXPECT_FALSE(box.toolTip().contains(QLatin1Char('\n'))) << box.toolTip().toStdString();
    }
  }
  // Only a text that needs it is condensed.
  ShowFrame(1);
  EXPECT_EQ(Box("Text1(24)").text(), QStringLiteral("16777215"));
  EXPECT_LT(Box("Text1(24)").font().stretch(), 100);
  ShowFrame(2);
  EXPECT_EQ(Box("Text1(24)").text(), QStringLiteral("0"));
  EXPECT_EQ(Box("Text1(24)").font().stretch(), 100);
}

TEST_F(WindowLookTest, TheCounterShowsTheLargestCountWhole) {
  Open(WriteLog(QStringLiteral("full.txt"), QList<QByteArray>(999, QByteArray(50, '0'))));
  for (const auto& [frame, text] :
       {std::pair{999, "#999 / 999"}, std::pair{120, "#120 / 999"}, std::pair{1, "#1 / 999"}}) {
    ShowFrame(frame);
    QLineEdit& counter = Box("Text2");
    SCOPED_TRACE(text);
    ASSERT_EQ(counter.text(), QLatin1String(text));
    ExpectShownWhole(counter);
    // Right-aligned: the text ends at the same place whatever its length.
    EXPECT_GE(TextInk(counter).right(), counter.width() - 3);
  }
}

TEST_F(WindowLookTest, LongTextsShowTheirStartAndAreTheirBoxesTooltips) {
  // A folder deep enough that neither the log's path nor the report's fits.
  QString folder = dir.path();
  for (int i = 0; i < 6; ++i) {
    folder += QStringLiteral("/ground-station-passes-%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  const QString log = folder + QStringLiteral("/big.txt");
  WriteBytes(log, QByteArray("kestrovan.org " + QByteArray(50, '0') + "\r\n").repeated(1003));

  struct Seen {
    QString text, toolTip;
    int cursor = -1;
  } pathDuringRun;
  platform.OnPointerChange = [&](bool on) {
    if (!on) return;
    const QLineEdit& header = Box("Text3(1)");
    pathDuringRun = {header.text(), header.toolTip(), header.cursorPosition()};
  };
  Open(log);

  EXPECT_EQ(pathDuringRun.text, log);
  EXPECT_EQ(pathDuringRun.cursor, 0);
  EXPECT_EQ(pathDuringRun.toolTip, log);

  // The status line is cut with an ellipsis, so that it shows it goes on;
  // its tooltip holds it whole.
  QLineEdit& status = Box("Text4");
  const QString start = QStringLiteral("1003 frames saved to ");
  EXPECT_TRUE(status.text().startsWith(start));
  EXPECT_TRUE(status.text().endsWith(QChar(0x2026))) << status.text().toStdString();
  ASSERT_TRUE(status.toolTip().startsWith(start + folder));
  EXPECT_TRUE(status.toolTip().endsWith(QStringLiteral("/big.tlm")));
  EXPECT_EQ(status.cursorPosition(), 0);
  // On screen the box begins with the count, letter for letter as a box
  // holding only the count's words.
  const QImage whole = Grab(status);
  status.setText(start);
  const QImage startOnly = Grab(status);
  const qreal ratio = status.devicePixelRatioF();
  const int startWidth = QFontMetrics(status.font()).horizontalAdvance(start.trimmed());
  const QRect startArea = QRectF(0, 0, startWidth * ratio, status.height() * ratio).toRect();
  EXPECT_EQ(InkColumns(whole, startArea), InkColumns(startOnly, startArea));

  // Texts that fit have no tooltip.
  EXPECT_TRUE(Box("Text3(1)").toolTip().isEmpty());
  EXPECT_TRUE(Box("Text2").toolTip().isEmpty());
}

// The pixels (device pixels) of `window`'s grab that show `control`.
QRect AreaOf(const QWidget& control, const QWidget& window) {
  const qreal ratio = window.devicePixelRatioF();
  const QRectF area(QPointF(control.mapTo(&window, QPoint(0, 0))) * ratio,
                    QSizeF(control.size()) * ratio);
  return area.toAlignedRect();
}

// Every pixel of the group's inside that no control covers has the grey.
void ExpectGroupInsideGrey(const QGroupBox& group, const QImage& screen, const QWidget& window) {
  const qreal ratio = window.devicePixelRatioF();
  const QPoint origin = group.mapTo(&window, QPoint(0, 0));
  const QRect inside = group.contentsRect().adjusted(2, 2, -2, -2);
  int wrong = 0;
  QString firstWrong;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      bool covered = false;
      for (const QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        covered = covered || child->geometry().contains(x, y);
      }
      if (covered) continue;
      const QRgb pixel =
          screen.pixel((QPointF(origin + QPoint(x, y)) * ratio).toPoint()) & 0xFFFFFF;
      if (pixel == kFormGrey) continue;
      if (wrong++ == 0) {
        firstWrong =
            QStringLiteral("%1,%2 is #%3").arg(x).arg(y).arg(pixel, 6, 16, QLatin1Char('0'));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << group.objectName().toStdString() << ": " << firstWrong.toStdString();
}

// Most of the control's pixels on screen have the grey (the rest are its
// letters or its button).
void ExpectMostlyGrey(const QWidget& control, const QImage& screen, const QWidget& window) {
  EXPECT_EQ(MostCommonColour(screen, AreaOf(control, window)), kFormGrey)
      << control.objectName().toStdString();
}

TEST_F(WindowLookTest, EverySurfaceTheLayoutMakesGreyIsGreyOnScreen) {
  Open(Copy("ui-three-frames.txt"));
  QWidget& client = *form.centralWidget();
  const QImage screen = Grab(client);
  const QList<QGroupBox*> groups = form.findChildren<QGroupBox*>();
  ASSERT_EQ(groups.size(), 8);  // seven channel groups and the chart's
  for (const QGroupBox* group : groups) {
    ExpectGroupInsideGrey(*group, screen, client);
    for (const QWidget* control : group->findChildren<QWidget*>()) {
      if (qobject_cast<const QLabel*>(control) || qobject_cast<const QRadioButton*>(control)) {
        ExpectMostlyGrey(*control, screen, client);
      }
    }
  }
  for (const char* name : {"Text3(1)", "Text3(0)", "Label3", "Text4", "Label4", "Text2"}) {
    ExpectMostlyGrey(*Control<QWidget>(form, QLatin1String(name)), screen, client);
  }
  // The groups' frames are still drawn: a group is more than a grey field.
  const QRect frame5 = AreaOf(*Control<QGroupBox>(form, "Frame5"), client);
  EXPECT_NE(screen.pixel(frame5.center().x(), frame5.bottom() - 1) & 0xFFFFFF, kFormGrey);
  // Only the groups draw their frames their own way; what is on them keeps
  // the application's style.
  EXPECT_EQ(Control<QWidget>(form, "Option1(0)")->style(), QApplication::style());
  EXPECT_NE(Control<QWidget>(form, "Frame5")->style(), QApplication::style());

  Trigger(form, "MnuInfo");
  Form2& about = *form.AboutWindow();
  const QImage aboutScreen = Grab(about);
  ExpectGroupInsideGrey(*Control<QGroupBox>(about, "Frame1"), aboutScreen, about);
  for (const QLabel* label : about.findChildren<QLabel*>()) {
    if (label->objectName() != QLatin1String("Picture1"))
      ExpectMostlyGrey(*label, aboutScreen, about);
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
