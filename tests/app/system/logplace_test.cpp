// Where the log goes: beside the program where its user may write, otherwise the user's state
// folder, or where --log-file says.
#include "app/system/logplace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object, then puts back what was there.
class TEnvironmentVariable {
 public:
  TEnvironmentVariable(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvironmentVariable() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// What Choose gives when run by an unprivileged user: root may write anywhere, so as root it runs
// in a child that has become nobody.
std::string AsUnprivileged(const std::function<std::string()>& Choose) {
  if (geteuid() != 0) return Choose();
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const std::string answer = Choose();
    const bool written = write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(written ? 0 : 4);
  }
  close(pipeEnds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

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
