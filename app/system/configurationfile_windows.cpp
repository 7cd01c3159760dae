#include "app/system/configurationfile.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "app/system/windowshandle.h"

namespace {

// The failure GetLastError tells of, in what Path could not be.
[[noreturn]] void Raise(const std::string& Path, const char* Could) {
  const int code = static_cast<int>(GetLastError());
  throw EInOutError(code, Path + ": cannot be " + Could + ": " + SystemErrorText(code));
}

}  // namespace

std::vector<std::string> ConfigurationPlaces() {
  const char* roaming = std::getenv("APPDATA");
  if (!roaming || !*roaming) return {};
  return {std::string(roaming) + "\\Dovrane\\dovrane.conf"};
}

// Windows keeps no permission bits a file could be checked by; the file belongs in the user's
// profile, whose access is the user's alone.
TConfigurationText ReadConfigurationFile(const std::string& Path) {
  const HANDLE opened = CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) Raise(Path, "opened");
  const TWindowsHandle file(opened);
  // A pipe or a device (CON, \\.\pipe\...) is no file to read a configuration from.
  if (GetFileType(*file) != FILE_TYPE_DISK)
    throw EInOutError(ERROR_INVALID_PARAMETER, Path + ": not a regular file (a folder, a device or a pipe)");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(*file, &size)) Raise(Path, "read");

  TConfigurationText text;
  text.Text =
      ReadConfigurationOctets(Path, static_cast<std::uint64_t>(size.QuadPart), [&](char* into, std::size_t room) {
        DWORD n = 0;
        if (!ReadFile(*file, into, static_cast<DWORD>(std::min<std::size_t>(room, MAXDWORD)), &n, nullptr))
          Raise(Path, "read");
        return static_cast<std::size_t>(n);
      });
  return text;
}
