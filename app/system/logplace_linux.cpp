#include "app/system/logplace.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

}  // namespace

bool MayAppendOrCreate(const std::string& Path, const std::string& Folder) {
  if (access(Path.c_str(), F_OK) == 0) return access(Path.c_str(), W_OK) == 0;
  return access(Folder.c_str(), W_OK | X_OK) == 0;
}

std::string StateLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string folder = state && *state == '/' ? state : HomeFolder() + "/.local/state";
  return TrapLogPathIn(folder + "/dovrane");
}
