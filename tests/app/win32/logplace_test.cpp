// Where the log goes on Windows: beside the program where the user may append to traps.log or
// create it and the folder is not the system's, otherwise in %LOCALAPPDATA%\Dovrane.
#include "app/system/logplace.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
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

// Program Files and the Windows folder never take the log, even where an administrator may write:
// the folders are those the system names, in any case and with either separator.
TEST_F(LogPlace, NeverInProgramFilesOrTheWindowsFolder) {
  char windows[MAX_PATH];
  const UINT size = GetWindowsDirectoryA(windows, MAX_PATH);
  ASSERT_GT(size, 0u);
  const std::string windowsFolder(windows, size);
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    SCOPED_TRACE(variable);
    const TTempFolder programFiles;
    const std::string saved = std::getenv(variable) ? std::getenv(variable) : "";
    _putenv_s(variable, programFiles.Path().string().c_str());
    fs::create_directory(programFiles.Path() / "Dovrane");
    const std::string installed = programFiles.Path().string() + "\\Dovrane\\";
    std::string upper = installed;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ChooseLogPath("", installed), StatePath());
    EXPECT_EQ(ChooseLogPath("", upper), StatePath());
    EXPECT_EQ(ChooseLogPath("D:\\logs\\t.csv", installed), "D:\\logs\\t.csv");
    _putenv_s(variable, saved.c_str());
  }
  const struct {
    std::string Folder;
    bool System;
  } cases[] = {
      {windowsFolder + "\\", true},
      {windowsFolder + "\\System32\\", true},
      {windowsFolder + "/Temp/", true},
      {windowsFolder + "2\\", false},
      {FFolder, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSystemFolder(c.Folder), c.System) << c.Folder;
  EXPECT_EQ(ChooseLogPath("", windowsFolder + "\\"), StatePath());
}

TEST_F(LogPlace, NamedFileWinsOverBoth) { EXPECT_EQ(ChooseLogPath("D:\\logs\\t.csv", FFolder), "D:\\logs\\t.csv"); }

}  // namespace
