// Where the log goes: beside the program where its user may write, otherwise the user's state
// folder, or where --log-file says.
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
