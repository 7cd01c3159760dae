/*
 * Judges where a log can go from permission bits and path text alone, opening and creating
 * nothing.
 */
#include "app/system/logplace.h"

#include <unistd.h>

#include <filesystem>

#include "app/system/statefile.h"

bool MayAppendOrCreate(const std::string& Path, const std::string& Folder) {
  if (access(Path.c_str(), F_OK) == 0) return access(Path.c_str(), W_OK) == 0;
  // A missing file needs a folder that can be both written and searched.
  return access(Folder.c_str(), W_OK | X_OK) == 0;
}

bool IsSystemFolder(const std::string& Folder) {
  // Dots are folded by text, without the disk: "/usr/../home/x" becomes "/home/x" and no longer
  // counts as under /usr.
  const std::string path = std::filesystem::path(Folder).lexically_normal().string();
  for (const char* system : {"/usr", "/bin", "/sbin", "/opt", "/etc"})
    if (IsWithin(path, system, false)) return true;
  return false;
}

std::string StateLogPath() { return TrapLogPathIn(StateFolder()); }
