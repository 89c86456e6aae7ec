// One application object for the whole run of the window tests.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // The window tests need no display; the program runs get one of their own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
