// The Passes, Compare and Stations windows open whole on the screen that
// holds the main window: beside it where there is room, over it where there
// is none, and smaller than they would be where the screen is smaller. Run
// on the test's own screen and again on a 1024x768 and a 1920x1080 screen.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "shown_window.h"
#include "ui/passes/compare_window.h"
#include "ui/passes/passes_window.h"
#include "ui/stations/stations_window.h"
#include "ui/widgets/window_placement.h"
#include "ui_test_support.h"

namespace kestrovan::ui::testing {
namespace {

TEST(ToolWindowPlacement, BesideTheMainWindowWhereThereIsRoomAndAlwaysOnTheScreen) {
  const QRect laptop(0, 0, 1024, 768);
  const QRect desktop(0, 0, 1920, 1080);
  const QRect twoScreensRight(1920, 0, 1280, 1024);  // a second screen right of the first
  struct Case {
    const char* what;
    QSize tool;
    QRect main, screen;
    int drop;
    QRect expected;
  };
  const Case cases[] = {
      {"room on the right", {400, 300}, {10, 20, 600, 500}, desktop, 0, {618, 20, 400, 300}},
      {"room on the left only", {400, 300}, {1000, 20, 600, 500}, desktop, 0, {592, 20, 400, 300}},
      {"no room: over it, at the screen's edge",
       {764, 484},
       {101, 0, 822, 700},
       laptop,
       0,
       {260, 0, 764, 484}},
      {"dropped below the screen's bottom: raised",
       {484, 280},
       {0, 300, 500, 400},
       laptop,
       520,
       {508, 488, 484, 280}},
      {"larger than the screen: made smaller",
       {1300, 900},
       {0, 0, 822, 700},
       laptop,
       0,
       {0, 0, 1024, 768}},
      {"on a second screen, no room either side",
       {764, 484},
       {2000, 100, 822, 700},
       twoScreensRight,
       0,
       {2436, 100, 764, 484}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect frame = ToolWindowFrame(c.tool, c.main, c.screen, c.drop);
    EXPECT_EQ(frame, c.expected);
    EXPECT_TRUE(c.screen.contains(frame));
  }
}

class ToolWindowPlacementTest : public ShownWindowTest {};

TEST_F(ToolWindowPlacementTest, EveryToolWindowOpensWholeOnTheScreen) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Open(SampleLog());
  Trigger(form, "MenuPasses");
  PassesWindow* passes = form.Passes();
  ASSERT_NE(passes, nullptr);
  QTableView* table = passes->Table();
  for (const int row : {0, 1}) {
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  CompareWindow* compare = passes->CompareSelected();
  ASSERT_NE(compare, nullptr);
  Trigger(form, "MenuStations");
  StationsWindow* stations = form.Stations();
  ASSERT_NE(stations, nullptr);

  const QRect screen = form.screen()->availableGeometry();
  // The screen the test was given (".../1024x768.json"), not the default one.
  static const QRegularExpression kGiven(QStringLiteral("(\\d+)x(\\d+)\\.json"));
  const QRegularExpressionMatch given = kGiven.match(qEnvironmentVariable("QT_QPA_PLATFORM"));
  if (given.hasMatch()) {
    EXPECT_EQ(form.screen()->geometry().size(),
              QSize(given.captured(1).toInt(), given.captured(2).toInt()));
  }
  for (QWidget* tool : std::initializer_list<QWidget*>{passes, compare, stations}) {
    SCOPED_TRACE(tool->objectName().toStdString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    EXPECT_TRUE(screen.contains(tool->frameGeometry()))
        << tool->frameGeometry().x() << "," << tool->frameGeometry().y() << " "
        << tool->frameGeometry().width() << "x" << tool->frameGeometry().height() << " on "
        << screen.width() << "x" << screen.height();
    // Where the screen has room for the whole window, it gets it.
    if (screen.width() >= 1024 && screen.height() >= 768) {
      EXPECT_GE(tool->width(), tool->minimumSizeHint().width());
      EXPECT_GE(tool->height(), tool->minimumSizeHint().height());
    }
  }
}

}  // namespace
}  // namespace kestrovan::ui::testing
