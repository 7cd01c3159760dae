// Where the log goes: beside the program where its user may write and the folder is not the
// system's, otherwise the user's state folder, or where --log-file says.
#include "app/system/logplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tempfolder.h"
#include "tests/common/environmentvariable.h"
#include "tests/common/unprivileged.h"

namespace fs = std::filesystem;

namespace {

TEST(LogPlace, BesideTheProgramWhereItsUserMayWriteOtherwiseTheStateFolder) {
  TTempFolder state;
  const TEnvironmentVariable xdg("XDG_STATE_HOME", state.Path().c_str());
  const std::string stateLog = state / "dovrane/traps.log";

  TTempFolder program;
  fs::permissions(program.Path(), fs::perms::all);
  // A folder the user makes is the user's own.
  EXPECT_EQ(AsUnprivileged([&] {
              const std::string folder = program / "own";
              fs::create_directory(folder);
              return ChooseLogPath("", folder);
            }),
            program / "own/traps.log");

  // A folder the user may not write, as an installed program's is; a traps.log in it that the
  // user may append to still counts.
  fs::create_directory(program / "installed");
  fs::create_directory(program / "shared");
  std::ofstream(program / "shared/traps.log");
  fs::permissions(program / "shared/traps.log", fs::perms::all);
  for (const char* folder : {"installed", "shared"})
    fs::permissions(program / folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(AsUnprivileged([&] { return ChooseLogPath("", program / "installed"); }), stateLog);
  EXPECT_EQ(AsUnprivileged([&] { return ChooseLogPath("", program / "shared"); }), program / "shared/traps.log");

  // --log-file names it outright.
  EXPECT_EQ(ChooseLogPath("/srv/logs/traps.log", program / "installed"), "/srv/logs/traps.log");
  for (const char* folder : {"installed", "shared"}) fs::permissions(program / folder, fs::perms::owner_all);
}

// An installed program's folder never takes the log, even where root may write there.
TEST(LogPlace, NeverInASystemFolder) {
  TTempFolder state;
  const TEnvironmentVariable xdg("XDG_STATE_HOME", state.Path().c_str());
  const std::string stateLog = state / "dovrane/traps.log";
  const struct {
    std::string Folder;
    bool System;
  } cases[] = {
      {"/usr/bin/", true},
      {"/usr/bin", true},
      {"/usr", true},
      {"/usr/local/bin/", true},
      {"/bin/", true},
      {"/sbin/", true},
      {"/opt/dovrane/", true},
      {"/etc/dovrane/", true},
      {"/usr//bin/", true},
      {"/tmp/../usr/bin/", true},
      {"/usr2/", false},
      {"/optional/bin/", false},
      {"/home/op/usr/", false},
      {"/usr/../home/op/", false},
      {"/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSystemFolder(c.Folder), c.System) << c.Folder;
    if (c.System) {
      EXPECT_EQ(ChooseLogPath("", c.Folder), stateLog) << c.Folder;
    }
  }
  EXPECT_EQ(ChooseLogPath("/usr/lib/dovrane/traps.log", "/usr/bin/"), "/usr/lib/dovrane/traps.log");
}

TEST(LogPlace, WithinAFolderMeansFolderByFolder) {
  const struct {
    std::string Path, Folder;
    bool IgnoreCase, Within;
  } cases[] = {
      {"/usr/bin/", "/usr", false, true},
      {"/usr", "/usr/", false, true},
      {"/usr2", "/usr", false, false},
      {"/us", "/usr", false, false},
      {"/USR/bin", "/usr", false, false},
      {"/USR/bin", "/usr", true, true},
      {"C:\\Program Files\\Dovrane\\", "c:\\program files", true, true},
      {"C:/Program Files/Dovrane/", "C:\\Program Files\\", true, true},
      {"C:\\Program Files (x86)\\", "C:\\Program Files", true, false},
      {"C:\\Windows\\System32\\", "C:\\WINDOWS", true, true},
      {"\xc9\\", "\xe9", true, false},  // only ASCII letters are folded
      {"/anything", "", false, false},
      {"/anything", "/", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsWithin(c.Path, c.Folder, c.IgnoreCase), c.Within)
        << c.Path << " in " << c.Folder << " " << c.IgnoreCase;
}

TEST(LogPlace, StateFolderFollowsTheXdgRule) {
  const TEnvironmentVariable home("HOME", "/home/operator");
  {
    const TEnvironmentVariable xdg("XDG_STATE_HOME", "/var/state/operator");
    EXPECT_EQ(StateLogPath(), "/var/state/operator/dovrane/traps.log");
  }
  {
    const TEnvironmentVariable xdg("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
    EXPECT_EQ(StateLogPath(), "/home/operator/.local/state/dovrane/traps.log");
  }
  const TEnvironmentVariable xdg("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(StateLogPath(), "/home/operator/.local/state/dovrane/traps.log");
}

}  // namespace
