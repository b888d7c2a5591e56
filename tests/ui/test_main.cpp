// One QApplication for every window test; the windows run offscreen unless
// a platform is named.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/widgets/house_style.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  kestrovan::ui::ApplyHouseStyle(app);
  return RUN_ALL_TESTS();
}
