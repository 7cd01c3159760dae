/*
 * Drives the common Find dialog from a settings block and text buffer that are members, because
 * the open dialog keeps using both. Show opens it; the owner then hands each Message notice to
 * Take, which stores and returns a request or notes the closing.
 */
#include "app/win32/finddialog.h"

#include <stdexcept>

TFindDialog::TFindDialog(HWND Owner) : FOwner(Owner) {
  FSettings.lStructSize = sizeof(FSettings);
  FSettings.hwndOwner = FOwner;
  FSettings.Flags = FR_DOWN | FR_HIDEWHOLEWORD;
  FSettings.lpstrFindWhat = FText.data();
  FSettings.wFindWhatLen = static_cast<WORD>(FText.size());
}

TFindDialog::~TFindDialog() {
  if (FDialog) DestroyWindow(FDialog);
}

UINT TFindDialog::Message() {
  static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
  return message;
}

void TFindDialog::Show() {
  if (FDialog) {
    SetActiveWindow(FDialog);
    return;
  }
  FDialog = FindTextW(&FSettings);
  if (!FDialog) throw std::runtime_error("Cannot open the Find dialog");
}

std::optional<TFindRequest> TFindDialog::Take(LPARAM Notice) {
  const auto* settings = reinterpret_cast<const FINDREPLACEW*>(Notice);
  if (settings->Flags & FR_DIALOGTERM) {
    // The dialog is going away by itself; a handle kept here would make Show activate a dead
    // window.
    FDialog = nullptr;
    return std::nullopt;
  }
  if (!(settings->Flags & FR_FINDNEXT)) return std::nullopt;
  const std::wstring text(settings->lpstrFindWhat);
  FLast = TFindRequest{std::u16string(text.begin(), text.end()), (settings->Flags & FR_MATCHCASE) != 0,
                       (settings->Flags & FR_DOWN) != 0};
  return FLast;
}
