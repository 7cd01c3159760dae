#include "app/system/appendfile.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "app/system/inouterror.h"
#include "app/system/systemerror.h"

namespace {

[[noreturn]] void RaiseIOError(DWORD code, const std::string& what, const std::string& path) {
  throw EInOutError(static_cast<int>(code), what + " " + path + ": " + SystemErrorText(static_cast<int>(code)));
}

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A file created by this program inherits the folder's access, which under the user's profile is
// the user's alone; a folder made here likewise.
void CreateFolders(const std::string& path) {
  for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
  // Write access besides appending, so that a cut-short record can be cut off again; every write
  // still goes to the end (see Write). Others may read and rename it (rotation) while it is open.
  // A reparse point (a symbolic link or junction another user may have planted) is opened as
  // itself, not followed, so that it can be refused.
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Why the file open as Handle is not one the log may be appended to; empty when it is a file on a
// disk: a link, a pipe or a device (NUL, CON, COM1) is refused.
std::string NotAPlainFile(HANDLE File) {
  if (GetFileType(File) != FILE_TYPE_DISK) return "it is a device or a pipe, not a regular file";
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(File, &information)) {
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a symbolic link or junction";
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  }
  return {};
}

}  // namespace

TAppendFile::TAppendFile(std::string Path) : FPath(std::move(Path)) {
  HANDLE file = Open(FPath, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    file = Open(FPath, GENERIC_WRITE, OPEN_EXISTING);
    FReadable = false;
  }
  if (file == INVALID_HANDLE_VALUE &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
    CreateFolders(FPath);
    file = Open(FPath, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) RaiseIOError(GetLastError(), "Cannot create", FPath);
  } else if (file == INVALID_HANDLE_VALUE) {
    RaiseIOError(GetLastError(), "Cannot open", FPath + " for appending");
  }
  if (const std::string reason = NotAPlainFile(file); !reason.empty()) {
    CloseHandle(file);
    throw EInOutError(ERROR_INVALID_PARAMETER, "Cannot open " + FPath + " for appending: " + reason);
  }
  FHandle = reinterpret_cast<intptr_t>(file);
}

TAppendFile::~TAppendFile() {
  if (FHandle != -1) CloseHandle(Handle(FHandle));
}

uint64_t TAppendFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle(FHandle), &size)) RaiseIOError(GetLastError(), "Cannot write to", FPath);
  return static_cast<uint64_t>(size.QuadPart);
}

std::string TAppendFile::ReadAt(uint64_t Offset, size_t Length) const {
  std::string data(Length, '\0');
  size_t got = 0;
  while (got < Length) {
    // The offset in the OVERLAPPED structure reads there without moving the handle's position.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(Offset + got);
    at.OffsetHigh = static_cast<DWORD>((Offset + got) >> 32);
    DWORD n = 0;
    const DWORD length = static_cast<DWORD>(std::min<size_t>(Length - got, 1u << 30));
    if (!ReadFile(Handle(FHandle), data.data() + got, length, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      RaiseIOError(GetLastError(), "Cannot read", FPath);
    }
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

size_t TAppendFile::Write(const char* Data, size_t Length) {
  // An offset of all ones writes at the end of the file, whatever was written there meanwhile.
  OVERLAPPED atEnd{};
  atEnd.Offset = 0xFFFFFFFF;
  atEnd.OffsetHigh = 0xFFFFFFFF;
  DWORD written = 0;
  const DWORD length = static_cast<DWORD>(std::min<size_t>(Length, 1u << 30));
  if (!WriteFile(Handle(FHandle), Data, length, &written, &atEnd))
    RaiseIOError(GetLastError(), "Cannot write to", FPath);
  if (written == 0) RaiseIOError(ERROR_WRITE_FAULT, "Cannot write to", FPath);
  return written;
}

bool TAppendFile::CutTo(uint64_t Length) noexcept {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(Length);
  return SetFileInformationByHandle(Handle(FHandle), FileEndOfFileInfo, &end, sizeof end) != 0;
}

void TAppendFile::Close() {
  if (!CloseHandle(Handle(std::exchange(FHandle, -1)))) RaiseIOError(GetLastError(), "Cannot close", FPath);
}
