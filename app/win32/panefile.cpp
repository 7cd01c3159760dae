/*
 * Asks for a file name through the common Save dialog and writes text to a file in chunks.
 * Failures come out as exceptions, a cancelled dialog as an empty optional. Opening the file drops
 * its old contents, so a write that fails midway leaves it cut short.
 */
#include "app/win32/panefile.h"

#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "app/core/scopeexit.h"
#include "app/system/inouterror.h"
#include "app/system/systemerror.h"
#include "app/win32/widetext.h"

namespace {

// The longest path the file functions take with the \\?\ prefix.
constexpr size_t kPathRoom = 32768;
constexpr DWORD kWriteChunk = 1 << 20;

[[noreturn]] void ThrowWriteError(const std::wstring& Path) {
  // Read first, since the calls that build the message may change the last error.
  const auto code = static_cast<int>(GetLastError());
  throw EInOutError(code, "Cannot write " + WideToSystem(Path) + ": " + SystemErrorText(code));
}

}  // namespace

std::optional<std::wstring> AskPaneFileName(HWND Owner) {
  std::vector<wchar_t> path(kPathRoom, L'\0');
  const std::wstring offered = L"traps.txt";
  std::copy(offered.begin(), offered.end(), path.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Owner;
  dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrTitle = L"Save Pane As";
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (GetSaveFileNameW(&dialog)) return std::wstring(path.data());
  // The dialog returns zero for a cancel and a failure alike; only a failure leaves an extended
  // error.
  if (CommDlgExtendedError() != 0) throw std::runtime_error("Cannot open the Save dialog");
  return std::nullopt;
}

void SavePaneFile(const std::wstring& Path, const std::string& Text) {
  HANDLE file = CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowWriteError(Path);
  bool closed = false;
  const TScopeExit close([&] {
    if (!closed) CloseHandle(file);
  });
  // Text of 2.5 MiB goes out as 1, 1 and 0.5 MiB; empty text skips the loop and leaves an empty
  // file.
  for (size_t done = 0; done < Text.size();) {
    const auto chunk = static_cast<DWORD>(std::min<size_t>(Text.size() - done, kWriteChunk));
    DWORD written = 0;
    if (!WriteFile(file, Text.data() + done, chunk, &written, nullptr) || written == 0) ThrowWriteError(Path);
    done += written;
  }
  // Set before closing, so that the guard does not close the handle again when the next line
  // throws.
  closed = true;
  if (!CloseHandle(file)) ThrowWriteError(Path);
}
