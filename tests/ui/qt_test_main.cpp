// Runs GoogleTest inside the window's application object, on the offscreen platform, in the C
// locale, so that widget tests never need a display and read the same texts everywhere.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdlib>

#include "app/ui/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C", 1);
  std::setlocale(LC_ALL, "C");
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());
  return RUN_ALL_TESTS();
}
