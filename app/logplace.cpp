/*
 * Picks the trap log's path: the given option first, then beside the executable if that is
 * writable, else the user's state folder.
 */
#include "app/logplace.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "app/traplog.h"

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Reached when HOME is unset or empty.
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

// Whether this user may append to the file, or create it where it is missing.
bool MayWrite(const std::string& path, const std::string& folder) {
  // An existing file's own permission decides, even in a folder that is not writable.
  if (access(path.c_str(), F_OK) == 0) return access(path.c_str(), W_OK) == 0;
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string StateLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored like an unset one.
  const std::string folder = state && *state == '/' ? state : HomeFolder() + "/.local/state";
  return TrapLogPathIn(folder + "/dovrane");
}

std::string ChooseLogPath(const std::string& LogFileOption, const std::string& ExecutableFolder) {
  if (!LogFileOption.empty()) return LogFileOption;
  const std::string beside = TrapLogPathIn(ExecutableFolder);
  return MayWrite(beside, ExecutableFolder) ? beside : StateLogPath();
}
