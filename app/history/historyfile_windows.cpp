#include "app/history/historyfile.h"

#include <windows.h>

#include "app/history/historyerror.h"
#include "app/system/systemerror.h"
#include "app/system/windowshandle.h"

namespace {

[[noreturn]] void Raise(const std::string& path, const std::string& reason) {
  throw EHistoryError(path + ": " + reason);
}

[[noreturn]] void RaiseSystem(const std::string& path, const char* what, DWORD code) {
  Raise(path, std::string(what) + ": " + SystemErrorText(static_cast<int>(code)));
}

bool Missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A file created here inherits the folder's access, which under the user's profile is the user's
// alone; a folder made here likewise.
void CreateFolders(const std::string& path) {
  for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

// Opens what Path names itself, without access to its content: a symbolic link or junction as
// itself (FILE_FLAG_OPEN_REPARSE_POINT), a folder too (FILE_FLAG_BACKUP_SEMANTICS), so that each is
// told apart. Windows' locks belong to a handle, so closing this one leaves a connection's alone.
HANDLE OpenItself(const std::string& Path) {
  return CreateFileA(Path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<TFileIdentity> CheckedFile(const std::string& Path, bool MayBeMissing) {
  const TWindowsHandle file(OpenItself(Path));
  if (*file == INVALID_HANDLE_VALUE && Missing(GetLastError()) && MayBeMissing) return std::nullopt;
  if (*file == INVALID_HANDLE_VALUE) RaiseSystem(Path, "cannot be opened", GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(*file, &information)) RaiseSystem(Path, "cannot be opened", GetLastError());
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    Raise(Path, "is a symbolic link or junction, which is not followed");
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(*file) != FILE_TYPE_DISK)
    Raise(Path, "is not a regular file (a folder, a device or a pipe)");
  return TFileIdentity{information.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool Exists(const std::string& Path) { return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Renames From to To unless To exists; false when it does.
bool RenameAside(const std::string& From, const std::string& To) {
  if (MoveFileExA(From.c_str(), To.c_str(), 0)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
  RaiseSystem(From, ("cannot be moved aside to " + To).c_str(), code);
}

}  // namespace

TFileIdentity PrepareHistoryFile(const std::string& Path) {
  for (const char* companion : {"-wal", "-shm"}) CheckedFile(Path + companion, true);
  if (!CheckedFile(Path, true)) {
    CreateFolders(Path);
    const HANDLE made = CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE)
      CloseHandle(made);
    else if (GetLastError() != ERROR_FILE_EXISTS)
      RaiseSystem(Path, "cannot be created", GetLastError());
  }
  return *CheckedFile(Path, false);
}

std::optional<TFileIdentity> FileIdentity(const std::string& Path) {
  const TWindowsHandle file(OpenItself(Path));
  BY_HANDLE_FILE_INFORMATION information{};
  if (*file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(*file, &information)) return std::nullopt;
  return TFileIdentity{information.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::string SqlitePath(const std::string& Path) {
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, Path.data(), static_cast<int>(Path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Path.data(), static_cast<int>(Path.size()), wide.data(), wideLength);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// SQLite's Windows files have no refusal of links of their own; PrepareHistoryFile's stands alone.
int SqliteNoFollow() { return 0; }

std::string MoveCorruptAside(const std::string& Path, int64_t StampUs) {
  const std::string base = Path + ".corrupt-" + CorruptStamp(StampUs);
  std::string aside = base;
  for (int n = 2; !RenameAside(Path, aside); ++n) {
    if (n > 100) Raise(Path, "cannot be moved aside: every name like " + base + " is taken");
    aside = base + "-" + std::to_string(n);
  }
  // The log belongs to the damaged file: left in place, it would be played into the new one.
  if (Exists(Path + "-wal") && !RenameAside(Path + "-wal", aside + "-wal"))
    Raise(Path + "-wal", "cannot be moved aside: " + aside + "-wal exists");
  if (!DeleteFileA((Path + "-shm").c_str()) && !Missing(GetLastError()))
    RaiseSystem(Path + "-shm", "cannot be removed", GetLastError());
  return aside;
}
