#include "app/system/logplace.h"

#include <unistd.h>

#include "app/system/xdgfolder.h"

bool MayAppendOrCreate(const std::string& Path, const std::string& Folder) {
  if (access(Path.c_str(), F_OK) == 0) return access(Path.c_str(), W_OK) == 0;
  return access(Folder.c_str(), W_OK | X_OK) == 0;
}

std::string StateLogPath() { return TrapLogPathIn(XdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/dovrane"); }
