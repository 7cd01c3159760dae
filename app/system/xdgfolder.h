// The XDG base directory rule, which places a user's own files on Linux.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// The user's home folder: $HOME, or the password database's where HOME is unset or empty.
inline std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

// The base folder Variable names (XDG_CONFIG_HOME, XDG_STATE_HOME) where it holds an absolute path;
// otherwise Default (".config", ".local/state") in the home folder.
inline std::string XdgBaseFolder(const char* Variable, const char* Default) {
  const char* folder = std::getenv(Variable);
  return folder && *folder == '/' ? std::string(folder) : HomeFolder() + "/" + Default;
}
