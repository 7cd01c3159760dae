// Where the log goes on Windows: beside the program where the user may append to traps.log or
// create it, otherwise in %LOCALAPPDATA%\Dovrane.
#include "app/system/logplace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

class LogPlace : public testing::Test {
 protected:
  void SetUp() override {
    FFolder = FBeside.Path().string() + "\\";
    _putenv_s("LOCALAPPDATA", FState.Path().string().c_str());
  }

  std::string StatePath() const { return FState.Path().string() + "\\Dovrane\\traps.log"; }

  TTempFolder FBeside;
  TTempFolder FState;
  std::string FFolder;
};

TEST_F(LogPlace, StateFolderIsUnderLocalAppData) { EXPECT_EQ(StateLogPath(), StatePath()); }

// Asking leaves nothing behind: the log is created only when the first record is written.
TEST_F(LogPlace, BesideTheProgramWhereTheLogCanBeCreated) {
  EXPECT_EQ(ChooseLogPath("", FFolder), FFolder + "traps.log");
  EXPECT_FALSE(fs::exists(FBeside.Path() / "traps.log"));
}

TEST_F(LogPlace, AppendableLogStaysBesideTheProgram) {
  std::ofstream(FFolder + "traps.log") << "\"earlier\"\r\n";
  EXPECT_EQ(ChooseLogPath("", FFolder), FFolder + "traps.log");
}

// A traps.log that cannot be appended to (here a folder: Wine, run as root, would let a read-only
// file be written) sends the log to the state folder rather than failing at every write.
TEST_F(LogPlace, LogThatRefusesAppendingSendsItToTheStateFolder) {
  fs::create_directory(FBeside.Path() / "traps.log");
  EXPECT_EQ(ChooseLogPath("", FFolder), StatePath());
}

TEST_F(LogPlace, NamedFileWinsOverBoth) { EXPECT_EQ(ChooseLogPath("D:\\logs\\t.csv", FFolder), "D:\\logs\\t.csv"); }

}  // namespace
