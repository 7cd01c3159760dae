#include "app/system/logplace.h"

#include <windows.h>

#include <cstdlib>

#include "app/system/statefile.h"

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

bool IsSystemFolder(const std::string& Folder) {
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    const char* system = std::getenv(variable);
    if (system && IsWithin(Folder, system, true)) return true;
  }
  char windows[MAX_PATH];
  const UINT size = GetWindowsDirectoryA(windows, MAX_PATH);
  return size > 0 && size < MAX_PATH && IsWithin(Folder, std::string(windows, size), true);
}

std::string StateLogPath() { return TrapLogPathIn(StateFolder()); }
