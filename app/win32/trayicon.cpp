/*
 * Keeps one icon, known to the shell by its window and kIconId, in step with FShown and FTip.
 * Hide, Notify and Restore do nothing until Show has succeeded.
 */
#include "app/win32/trayicon.h"

#include <cwchar>

namespace {

constexpr UINT kIconId = 1;

template <size_t Size>
void CopyTruncated(wchar_t (&To)[Size], const std::wstring& From) {
  // wcsncpy adds no terminator when the text fills its count: an array of 128 takes 127 characters
  // and the null set below.
  std::wcsncpy(To, From.c_str(), Size - 1);
  To[Size - 1] = L'\0';
}

}  // namespace

TTrayIcon::TTrayIcon(HWND Window, UINT CallbackMessage, HICON Icon)
    : FWindow(Window), FCallbackMessage(CallbackMessage), FIcon(Icon) {}

NOTIFYICONDATAW TTrayIcon::Data(UINT Flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = FWindow;
  data.uID = kIconId;
  data.uFlags = Flags;
  data.uCallbackMessage = FCallbackMessage;
  data.hIcon = FIcon;
  CopyTruncated(data.szTip, FTip);
  return data;
}

void TTrayIcon::Show(const std::wstring& Tip) {
  if (FShown && Tip == FTip) return;
  FTip = Tip;
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  // A failure clears FShown, so the next Show adds the icon even if the tip is the same.
  FShown = Shell_NotifyIconW(FShown ? NIM_MODIFY : NIM_ADD, &data) != FALSE;
}

void TTrayIcon::Hide() {
  if (!FShown) return;
  NOTIFYICONDATAW data = Data(0);
  Shell_NotifyIconW(NIM_DELETE, &data);
  FShown = false;
}

void TTrayIcon::Notify(const std::wstring& Title, const std::wstring& Text) {
  if (!FShown) return;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyTruncated(data.szInfoTitle, Title);
  CopyTruncated(data.szInfo, Text);
  data.dwInfoFlags = NIIF_INFO;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

UINT TTrayIcon::TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

void TTrayIcon::Restore() {
  if (!FShown) return;
  // The new taskbar lacks the icon: with FShown cleared, Show passes its unchanged-tip check and
  // adds instead of modifying.
  FShown = false;
  Show(FTip);
}
