// The windows' icon: the one the package installs into the icon theme, found
// by the program's desktop id, or the drawn one where nothing is installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "ui/widgets/artwork.h"
#include "ui/window/form1.h"
#include "ui/window/form2.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

constexpr int kSide = 16;

// Qt looks for themed icons in a folder of the test's own only; the
// desktop's own theme settings come back afterwards.
class ProgramIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSearchPaths_ = QIcon::themeSearchPaths();
    savedFallbackPaths_ = QIcon::fallbackSearchPaths();
    savedTheme_ = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes_.path()});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("kestrovan-test"));
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(savedSearchPaths_);
    QIcon::setFallbackSearchPaths(savedFallbackPaths_);
    QIcon::setThemeName(savedTheme_);
  }

  // Installs a plain red icon under the program's desktop id, as the package
  // installs the real one into hicolor/16x16/apps.
  void InstallRedIcon() {
    const QString theme = themes_.path() + QStringLiteral("/kestrovan-test");
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/16x16/apps")));
    WriteBytes(theme + QStringLiteral("/index.theme"),
               "[Icon Theme]\nName=Test\nDirectories=16x16/apps\n\n"
               "[16x16/apps]\nSize=16\nType=Fixed\n");
    QImage red(kSide, kSide, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(theme + QStringLiteral("/16x16/apps/") + QLatin1String(kDesktopId) +
                         QStringLiteral(".png")));
  }

  static QImage Shown(const QIcon& icon) {
    return icon.pixmap(kSide).toImage().convertToFormat(QImage::Format_ARGB32);
  }

 private:
  QTemporaryDir themes_;
  QStringList savedSearchPaths_;
  QStringList savedFallbackPaths_;
  QString savedTheme_;
};

TEST_F(ProgramIconTest, BothWindowsShowTheInstalledIcon) {
  InstallRedIcon();
  FakePlatform platform;
  Form1 form(platform);
  Form2 about(platform);
  about.setAttribute(Qt::WA_DeleteOnClose, false);
  for (const QWidget* window :
       {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(&about)}) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_EQ(Shown(window->windowIcon()).pixelColor(kSide / 2, kSide / 2), QColor(Qt::red));
  }
}

TEST_F(ProgramIconTest, WithoutAnInstalledIconTheDrawnOneIsShown) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(Shown(icon), Shown(SatelliteIcon()));
}

}  // namespace
}  // namespace kestrovan::ui::testing
