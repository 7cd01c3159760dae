/*
 * Reads and replaces one small file through Windows handles, turning failures into EInOutError
 * with the system's code. Reading opens the file, checks its attributes, type and size through the
 * handle, and only then takes the octets. Writing fills and flushes a ".new" file beside the
 * target, closes it, and moves it over the old one.
 */
#include "app/system/statefile.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "app/system/windowshandle.h"

namespace {

[[noreturn]] void Raise(const std::string& Path, DWORD Code, const std::string& What) {
  throw EInOutError(static_cast<int>(Code), Path + ": " + What + ": " + SystemErrorText(static_cast<int>(Code)));
}

}  // namespace

std::string StateFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  // An empty variable counts as unset. Without LOCALAPPDATA the path is built from the profile,
  // and with neither it is "C:\AppData\Local\Dovrane".
  if (local && *local) return std::string(local) + "\\Dovrane";
  const char* profile = std::getenv("USERPROFILE");
  return std::string(profile && *profile ? profile : "C:") + "\\AppData\\Local\\Dovrane";
}

// The file's access is its folder's: the user's own profile.
std::optional<std::string> ReadStateFile(const std::string& Path, std::size_t MaxSize) {
  // The reparse point itself is opened, not what it points to, and then refused.
  const TWindowsHandle file(CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (*file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A missing file or folder is the normal first-run case, not an error.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Raise(Path, code, "cannot be opened");
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(*file, &information)) Raise(Path, GetLastError(), "cannot be read");
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    throw EInOutError(ERROR_INVALID_PARAMETER, Path + ": a link, which is not followed");
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(*file) != FILE_TYPE_DISK)
    throw EInOutError(ERROR_INVALID_PARAMETER, Path + ": not a regular file");
  // A non-zero high half means 4 GiB or more, so the low half alone would make such a file look
  // small.
  if (information.nFileSizeHigh != 0 || information.nFileSizeLow > MaxSize)
    throw EInOutError(ERROR_FILE_TOO_LARGE, Path + ": too large");
  // The spare octet shows a file longer than MaxSize even if the size read above no longer holds,
  // and keeps the request above zero, so that n == 0 means the end.
  std::string text(MaxSize + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(*file, text.data() + got, static_cast<DWORD>(text.size() - got), &n, nullptr))
      Raise(Path, GetLastError(), "cannot be read");
    if (n == 0) break;
    got += n;
    if (got > MaxSize) throw EInOutError(ERROR_FILE_TOO_LARGE, Path + ": too large");
  }
  text.resize(got);
  return text;
}

void WriteStateFile(const std::string& Path, std::string_view Text) {
  std::error_code ignored;
  // The error is dropped because a folder that could not be made shows up as a failure of
  // CreateFileA below, which is reported.
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), ignored);
  const std::string temporary = Path + ".new";
  {
    // CREATE_ALWAYS empties a ".new" file left by an earlier run, and share mode 0 keeps others
    // from opening it while it is being written.
    const TWindowsHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (*file == INVALID_HANDLE_VALUE) Raise(Path, GetLastError(), "cannot be written");
    DWORD written = 0;
    if (!WriteFile(*file, Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr) || written != Text.size() ||
        !FlushFileBuffers(*file)) {
      const DWORD code = GetLastError();
      DeleteFileA(temporary.c_str());
      Raise(Path, code, "cannot be written");
    }
  }
  // The block above has closed the handle by now; while it was open without sharing, the move
  // would be refused.
  if (!MoveFileExA(temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Taken before DeleteFileA, which may set another code.
    const DWORD code = GetLastError();
    DeleteFileA(temporary.c_str());
    Raise(Path, code, "cannot be written");
  }
}
