// Runs GoogleTest inside the window's application object, on the offscreen platform, in the C
// locale, with a configuration folder of its own, so that widget tests never need a display, read
// the same texts everywhere and neither read nor change what the user's windows remember.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ui/application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C", 1);
  std::string configFolder = (std::filesystem::temp_directory_path() / "dovrane-ui-test-XXXXXX").string();
  if (!mkdtemp(configFolder.data())) return 1;
  setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
  std::setlocale(LC_ALL, "C");
  testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(configFolder);
  return status;
}
