#include "app/system/logplace.h"

#include <windows.h>

#include <cstdlib>

// Access rights on Windows are lists the file's attributes do not show, so the test is the
// system's own answer: open the file for appending, or create it and have it removed on close.
bool MayAppendOrCreate(const std::string& Path, const std::string& /*Folder*/) {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file =
      CreateFileA(Path.c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
    file = CreateFileA(Path.c_str(), GENERIC_WRITE | DELETE, share, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string StateLogPath() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local && *local) return TrapLogPathIn(std::string(local) + "\\Dovrane");
  const char* profile = std::getenv("USERPROFILE");
  return TrapLogPathIn(std::string(profile && *profile ? profile : "C:") + "\\AppData\\Local\\Dovrane");
}
