// The about window: layout, texts and the links handed to the desktop.
#include "ui/form2.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

class Form2Test : public ::testing::Test {
 protected:
  FakePlatform platform;
  Form2 about{platform};
  void SetUp() override { about.setAttribute(Qt::WA_DeleteOnClose, false); }
};

TEST_F(Form2Test, LinksHandTheirTargetsToTheShell) {
  about.show();
  QTest::mouseClick(Control<QLabel>(about, "Label4"), Qt::LeftButton);
  QTest::mouseClick(Control<QLabel>(about, "Label5"), Qt::LeftButton);
  ASSERT_EQ(platform.ShellTargets.size(), 2u);
  EXPECT_EQ(platform.ShellTargets[0], QStringLiteral("https://kestrovan.org/"));
  EXPECT_EQ(platform.ShellTargets[1], QStringLiteral("mailto:telemetry@kestrovan.org"));
  for (const char* link : {"Label4", "Label5"}) {
    const QLabel* label = Control<QLabel>(about, QLatin1String(link));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }
}

TEST_F(Form2Test, HomepageAddressIsTrimmedBeforeTheShellOpensIt) {
  about.OpenHomepage(QStringLiteral("  https://kestrovan.org/ "));
  ASSERT_EQ(platform.ShellTargets.size(), 1u);
  EXPECT_EQ(platform.ShellTargets[0], QStringLiteral("https://kestrovan.org/"));
}

TEST_F(Form2Test, LayoutTextsAndColours) {
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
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
  EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 12.0);
  const QLabel* version = Control<QLabel>(about, "Label2");
  EXPECT_EQ(version->parentWidget()->objectName(), QStringLiteral("Frame1"));
  EXPECT_EQ(version->text(), QStringLiteral("Version 0.13 BETA    (30.05.2009)"));
  EXPECT_TRUE(version->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(Control<QLabel>(about, "Picture1")->pixmap().isNull());
  EXPECT_FALSE(about.windowIcon().isNull());
}

}  // namespace
}  // namespace kestrovan::ui::testing
