// The about window: layout, texts and the links handed to the desktop.
#include "ui/window/form2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

// Each test builds a new about window around its own fake platform, which records shell targets,
// warnings and dialogs instead of reaching the desktop.
class Form2Test : public ::testing::Test {
 protected:
  FakePlatform platform;
  Form2 about{platform};
  // Delete-on-close is turned off because the window is a fixture member that C++ destroys itself;
  // closing it, as Escape does, must only hide it.
  void SetUp() override { about.setAttribute(Qt::WA_DeleteOnClose, false); }
};

TEST_F(Form2Test, LinksHandTheirTargetsToTheShell) {
  about.show();
  // Real mouse events are sent, so the labels must react to a press and release on them; the fake
  // records each target in click order.
  QTest::mouseClick(Control<QLabel>(about, "Label4"), Qt::LeftButton);
  QTest::mouseClick(Control<QLabel>(about, "Label5"), Qt::LeftButton);
  // ASSERT before indexing, so a missing target stops the test instead of reading past the end.
  ASSERT_EQ(platform.ShellTargets.size(), 2u);
  EXPECT_EQ(platform.ShellTargets[0], QStringLiteral("https://kestrovan.org/"));
  // The mail link is handed over with the mailto scheme, while the refusal message below shows the
  // bare address.
  EXPECT_EQ(platform.ShellTargets[1], QStringLiteral("mailto:telemetry@kestrovan.org"));
  for (const char* link : {"Label4", "Label5"}) {
    const QLabel* label = Control<QLabel>(about, QLatin1String(link));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }
}

TEST_F(Form2Test, EscapeClosesIt) {
  about.show();
  about.activateWindow();
  // Key events go to the active window, so the test waits until the window is active. The A key
  // shows that an ordinary key leaves it open and only Escape closes it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  QTest::keyClick(&about, Qt::Key_A);
  EXPECT_TRUE(about.isVisible());
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(Form2Test, AnAddressTheDesktopTakesNeedsNoMessage) {
  // Called directly, without clicks, to show that an accepted target alone produces no message.
  about.OpenHomepage(QStringLiteral("https://kestrovan.org/"));
  about.SendMail(QStringLiteral("telemetry@kestrovan.org"));
  EXPECT_EQ(platform.ShellTargets.size(), 2u);
  EXPECT_TRUE(platform.Warnings.empty());
}

// Without a browser or mail program the click must not fail silently: a
// message gives the address to copy.
TEST_F(Form2Test, AnAddressTheDesktopCannotOpenIsShownInAMessage) {
  // With ShellAccepts false the fake refuses every target, as a desktop without a browser or mail
  // program would.
  platform.ShellAccepts = false;
  about.show();
  QTest::mouseClick(Control<QLabel>(about, "Label4"), Qt::LeftButton);
  QTest::mouseClick(Control<QLabel>(about, "Label5"), Qt::LeftButton);
  ASSERT_EQ(platform.Warnings.size(), 2u);
  // The address stands alone between line breaks, so it can be selected and copied on its own.
  EXPECT_TRUE(platform.Warnings[0].contains(QStringLiteral("\nhttps://kestrovan.org/\n")));
  EXPECT_TRUE(platform.Warnings[0].contains(QStringLiteral("web browser")));
  // The mail address as the user would type it, without "mailto:".
  EXPECT_TRUE(platform.Warnings[1].contains(QStringLiteral("\ntelemetry@kestrovan.org\n")));
  EXPECT_FALSE(platform.Warnings[1].contains(QStringLiteral("mailto:")));
  EXPECT_TRUE(platform.Warnings[1].contains(QStringLiteral("mail program")));
}

// The desktop's warning box lets the user select its text, to copy an
// address or a file's path from it.
TEST(QtPlatformWarning, ItsTextCanBeSelectedAndCopied) {
  QtPlatform platform;
  Qt::TextInteractionFlags flags;
  QString shown;
  QTimer poll;
  // Warn opens a modal box and blocks until it closes. This timer fires inside the box's own event
  // loop every 10 ms. It reads the flags and text of the active modal widget, then accepts the
  // box, which lets Warn return; without it the test would hang.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    flags = box->textInteractionFlags();
    shown = box->text();
    box->accept();
  });
  poll.start(10);
  platform.Warn(nullptr, QStringLiteral("Open link"), QStringLiteral("https://kestrovan.org/"));
  EXPECT_EQ(shown, QStringLiteral("https://kestrovan.org/"));
  EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
  EXPECT_TRUE(flags & Qt::TextSelectableByKeyboard);
}

TEST_F(Form2Test, HomepageAddressIsTrimmedBeforeTheShellOpensIt) {
  // The blanks at both ends must be stripped before the target reaches the shell.
  about.OpenHomepage(QStringLiteral("  https://kestrovan.org/ "));
  ASSERT_EQ(platform.ShellTargets.size(), 1u);
  EXPECT_EQ(platform.ShellTargets[0], QStringLiteral("https://kestrovan.org/"));
}

TEST_F(Form2Test, LayoutTextsAndColours) {
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
  // The window has a fixed size, so each placement below is pinned to exact pixels.
  EXPECT_EQ(about.size(), QSize(281, 286));
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(about.palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
  struct Placement {
    const char* name;
    QRect rect;
  };
  for (const Placement& p :
       {Placement{"Picture1", {8, 8, 260, 97}}, Placement{"Label1", {8, 112, 273, 25}},
        Placement{"Frame1", {24, 192, 233, 41}}, Placement{"Label2", {8, 16, 217, 17}},
        Placement{"Label4", {72, 248, 121, 17}}, Placement{"Label5", {72, 264, 121, 17}}}) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(Control<QWidget>(about, QLatin1String(p.name))->geometry(), p.rect);
  }
  const QLabel* title = Control<QLabel>(about, "Label1");
  EXPECT_EQ(title->text(), QStringLiteral("Kestrovan-1 Telemetry Decoder"));
  EXPECT_TRUE(title->font().bold());
  // The point size is a double, so it is compared with EXPECT_DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 12.0);
  const QLabel* version = Control<QLabel>(about, "Label2");
  // Label2 sits inside Frame1, so its rect in the placements above is relative to that frame, not
  // to the window.
  EXPECT_EQ(version->parentWidget()->objectName(), QStringLiteral("Frame1"));
  EXPECT_EQ(version->text(), QStringLiteral("Version 0.13 BETA    (30.05.2009)"));
  EXPECT_TRUE(version->alignment() & Qt::AlignHCenter);
  // A null pixmap or icon would mean the embedded image failed to load.
  EXPECT_FALSE(Control<QLabel>(about, "Picture1")->pixmap().isNull());
  EXPECT_FALSE(about.windowIcon().isNull());
}

}  // namespace
}  // namespace kestrovan::ui::testing
