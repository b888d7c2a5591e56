// The main window right after start: its labels, layout, colours and menus.
#include "ui/window/form1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "ui/window/form2.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// Builds the object name of one member of an indexed control set, for example Name("Label1", 3)
// gives "Label1(3)", the form every per-channel lookup below uses.
QString Name(const char* base, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index);
}

// Each test gets a fresh window built around its own fake platform; platform is declared before
// form because members are built in declaration order and the form takes the platform when it is
// built.
class Form1Test : public ::testing::Test {
 protected:
  FakePlatform platform;
  Form1 form{platform};
};

TEST_F(Form1Test, StartShowsChannelTableEmptyValueBoxesAndCheckMark) {
  const kestrovan::ChannelTable& table = kestrovan::DefaultChannels();
  // Walks every channel index from 0 to kChannelCount - 1 and checks four things for each row: its
  // name label and unit label copy the default table entry, its value box starts empty and its
  // option button starts unchecked.
  for (int i = 0; i < kestrovan::kChannelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Control<QLabel>(form, Name("Label1", i))->text(),
              QString::fromLatin1(table[static_cast<std::size_t>(i)].Name));
    EXPECT_EQ(Control<QLabel>(form, Name("Label2", i))->text(),
              QString::fromLatin1(table[static_cast<std::size_t>(i)].Unit));
    EXPECT_TRUE(BoxText(form, Name("Text1", i)).isEmpty());
    EXPECT_FALSE(Control<QRadioButton>(form, Name("Option1", i))->isChecked());
  }
  // The names keep their blanks; the micro sign survives the Latin-1 table.
  EXPECT_EQ(Control<QLabel>(form, "Label1(0)")->text(), QStringLiteral("Solar Panel 1    "));
  // The expected unit is spelled as a UTF-8 literal, so this only passes if the label turned the
  // table's Latin-1 byte into the same character and did not keep it as a raw byte.
  EXPECT_EQ(Control<QLabel>(form, "Label2(13)")->text(), QString::fromUtf8("\xC2\xB5Rad"));
  // The menu check mark and the log's report flag both start on, so the menu shows the flag's real
  // state from the start.
  EXPECT_TRUE(Control<QAction>(form, "WriteTLMFile")->isChecked());
  EXPECT_TRUE(form.Log().Report().Enabled());
}

TEST_F(Form1Test, WriteTlmFileTogglesTheReportFlag) {
  // Triggering twice checks both directions: each trigger flips the check mark and the report flag
  // together, and the second one restores the start state.
  Trigger(form, "WriteTLMFile");
  EXPECT_FALSE(Control<QAction>(form, "WriteTLMFile")->isChecked());
  EXPECT_FALSE(form.Log().Report().Enabled());
  Trigger(form, "WriteTLMFile");
  EXPECT_TRUE(Control<QAction>(form, "WriteTLMFile")->isChecked());
  EXPECT_TRUE(form.Log().Report().Enabled());
}

TEST_F(Form1Test, MenusCarryTheirCaptions) {
  struct Entry {
    const char* name;
    const char* caption;
  };
  // Each entry pairs an action's object name with the caption it must show; a wrong name or a
  // changed caption fails the same check.
  for (const Entry& e : {Entry{"MenuTextFileOpen", "Open Text File"}, Entry{"MenuFileExit", "Exit"},
                         Entry{"WriteTLMFile", "Write TLM File"}, Entry{"MnuInfo", "Info"}}) {
    EXPECT_EQ(Control<QAction>(form, QLatin1String(e.name))->text(), QLatin1String(e.caption));
  }
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrovan-1 Telemetry Decoder"));
  EXPECT_EQ(Control<QWidget>(form, "MSChart1")->toolTip(), QStringLiteral("graphical value"));
}

// Positions within the parent control and sizes, in pixels at 15 twips each.
struct Placement {
  const char* name;
  const char* parent;
  QRect rect;
};

TEST_F(Form1Test, ControlsStandWhereTheLayoutPutsThem) {
  // The placements below are relative to each control's parent, so the client area's own size is
  // pinned separately here.
  EXPECT_EQ(form.centralWidget()->size(), QSize(838, 571));
  const Placement placements[] = {
      {"Text3(1)", "client", {8, 8, 537, 19}},     {"Label3", "client", {552, 8, 49, 17}},
      {"Text3(0)", "client", {608, 8, 225, 19}},   {"Frame5", "client", {8, 40, 201, 105}},
      {"Frame8", "client", {424, 40, 409, 105}},   {"Frame7", "client", {632, 152, 201, 105}},
      {"Option1(0)", "Frame5", {8, 24, 17, 17}},   {"Label1(0)", "Frame5", {24, 24, 81, 17}},
      {"Text1(0)", "Frame5", {112, 24, 49, 19}},   {"Label2(0)", "Frame5", {168, 24, 25, 17}},
      {"Label1(5)", "Frame6", {24, 40, 73, 17}},   {"Label1(13)", "Frame3", {24, 40, 81, 17}},
      {"Label1(8)", "Frame2", {24, 24, 89, 17}},   {"Text1(17)", "Frame4", {120, 40, 49, 19}},
      {"Text1(26)", "Frame8", {120, 72, 49, 19}},  {"Option1(29)", "Frame8", {216, 56, 17, 17}},
      {"Label1(29)", "Frame8", {232, 56, 89, 17}}, {"Text1(29)", "Frame8", {320, 56, 49, 19}},
      {"Label2(29)", "Frame8", {368, 56, 25, 17}}, {"Text1(23)", "Frame7", {112, 72, 49, 19}},
      {"Frame1", "client", {8, 264, 825, 273}},    {"MSChart1", "Frame1", {8, 16, 809, 249}},
      {"Text4", "client", {8, 544, 633, 19}},      {"Label4", "client", {648, 552, 41, 17}},
      {"Text2", "client", {704, 552, 49, 19}},     {"HScroll1", "client", {760, 544, 73, 25}},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    const QWidget* control = Control<QWidget>(form, QLatin1String(p.name));
    // The parent is compared by object name, so a control moved into another frame fails here even
    // if its coordinates happen to match.
    EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(p.parent));
    // geometry() is relative to the parent widget, which is why every rect is read together with
    // its parent name.
    EXPECT_EQ(control->geometry(), p.rect);
  }
  // Only the right-alignment bit is tested, so the vertical alignment may change without failing.
  EXPECT_TRUE(Control<QLabel>(form, "Label2(17)")->alignment() & Qt::AlignRight);
  EXPECT_TRUE(Control<QLineEdit>(form, "Text2")->alignment() & Qt::AlignRight);
}

TEST_F(Form1Test, ScrollBarStartsWithTheFullRange) {
  const auto* bar = Control<QScrollBar>(form, "HScroll1");
  EXPECT_EQ(bar->minimum(), 0);
  // The range runs from 0 up to 32767, the largest signed 16-bit value.
  EXPECT_EQ(bar->maximum(), 32767);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(Form1Test, ControlsHaveTheirColours) {
  struct Colour {
    const char* name;
    QPalette::ColorRole role;
    QColor colour;
  };
  // Label1(7) appears twice because both its background and its text colour are checked.
  const Colour colours[] = {
      {"client", QPalette::Window, QColor(0xE0, 0xE0, 0xE0)},
      {"Label1(7)", QPalette::Window, QColor(0xE0, 0xE0, 0xE0)},
      {"Label1(7)", QPalette::WindowText, QColor(0, 0, 0)},
      {"Text3(1)", QPalette::Text, QColor(0, 0, 255)},
      {"Text3(0)", QPalette::Text, QColor(0, 0, 0)},
      {"Frame5", QPalette::WindowText, QColor(0x40, 0x40, 0x40)},
      {"Text4", QPalette::Text, QColor(0x80, 0x80, 0x80)},
      {"Label4", QPalette::WindowText, QColor(0xC0, 0, 0)},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Control<QWidget>(form, QLatin1String(c.name))->palette().color(c.role), c.colour);
  }
  // Group captions are bold; the rows inside them are not.
  EXPECT_TRUE(Control<QGroupBox>(form, "Frame5")->font().bold());
  EXPECT_FALSE(Control<QLabel>(form, "Label1(0)")->font().bold());
  EXPECT_TRUE(Control<QLineEdit>(form, "Text3(1)")->font().bold());
}

// Every caption's letters must lie inside its label: a wider font than the
// layout was made for cuts "Experiment Phase" and "µRad".
void ExpectLabelsFit(const QWidget& window) {
  // tightBoundingRect measures only the drawn ink of the trimmed text, so trailing blanks such as
  // those in the channel names do not count. QRect::right() is inclusive, hence the + 1: ink
  // starting at x 0 and 80 pixels wide has right() 79 and needs a label at least 80 wide.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // Empty labels draw no ink and would measure as an empty rect, so they are skipped.
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
    const QRect ink = label->fontMetrics().tightBoundingRect(label->text().trimmed());
    EXPECT_LE(ink.right() + 1, label->width());
    EXPECT_LE(ink.height(), label->height());
  }
}

TEST_F(Form1Test, EveryCaptionFitsItsLabel) {
  // The window is reset first so the labels are measured in their laid-out state.
  form.ResetWindow();
  ExpectLabelsFit(form);
  Trigger(form, "MnuInfo");
  // ASSERT stops the test here, because the next line dereferences the about window.
  ASSERT_NE(form.AboutWindow(), nullptr);
  ExpectLabelsFit(*form.AboutWindow());
}

TEST_F(Form1Test, InfoTwiceGivesOneAboutWindowAndANewOneAfterClosing) {
  Trigger(form, "MnuInfo");
  // A QPointer becomes null once its object is deleted, which lets the test see later whether the
  // first window is gone.
  QPointer<Form2> first = form.AboutWindow();
  Trigger(form, "MnuInfo");
  EXPECT_EQ(form.AboutWindow(), first.data());
  int open = 0;
  // Counts the visible Form2 top-level windows to prove that the second Info trigger reused the
  // first window instead of opening another.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<Form2*>(w) != nullptr && w->isVisible()) ++open;
  }
  EXPECT_EQ(open, 1);
  EXPECT_FALSE(first->isModal());

  first->close();
  // Flushing the DeferredDelete events runs any deleteLater posted by close without an event loop,
  // so isNull below reflects the deletion at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  Trigger(form, "MnuInfo");
  ASSERT_NE(form.AboutWindow(), nullptr);
  EXPECT_EQ(Control<QLabel>(*form.AboutWindow(), "Label2")->text(),
            QStringLiteral("Version 0.13 BETA    (30.05.2009)"));
}

TEST_F(Form1Test, ExitClosesTheAboutWindowTooAndEndsTheProgram) {
  // The form is shown first so the visibility check after Exit means something.
  form.show();
  Trigger(form, "MnuInfo");
  QPointer<Form2> about = form.AboutWindow();
  Trigger(form, "MenuFileExit");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
  EXPECT_FALSE(form.isVisible());
  // The fake counts end-program requests, so exactly one shows Exit asked for it once.
  EXPECT_EQ(platform.EndProgramCalls, 1);
}

// With the real desktop adapter, Exit makes the event loop return.
TEST(Form1ExitTest, ExitEndsTheEventLoop) {
  QtPlatform platform;
  Form1 form(platform);
  form.show();
  Trigger(form, "MnuInfo");
  QPointer<Form2> about = form.AboutWindow();
  // Exit is queued with a zero-delay timer so that it runs inside the loop exec starts; triggered
  // before exec, the loop would start afterwards and never return.
  QTimer::singleShot(0, &form, [&form] { Trigger(form, "MenuFileExit"); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form.isVisible());
  // Either outcome is accepted here: the about window may already be deleted or only hidden when
  // the loop ends.
  EXPECT_TRUE(about.isNull() || !about->isVisible());
}

}  // namespace
}  // namespace kestrovan::ui::testing
