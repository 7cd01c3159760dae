// A program that stays when asked to close: a visible window of the main window's class, titled
// "Unclosable", that ignores WM_CLOSE. The installer test installs it as dovrane.exe to see the
// installer and the uninstaller give up on it and change nothing.
#include <windows.h>

#include "app/win32/windowclasses.h"

namespace {

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_CLOSE) return 0;
  return DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = Instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  if (!RegisterClassW(&windowClass)) return 2;
  HWND window = CreateWindowExW(0, kMainWindowClass, L"Unclosable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, Instance, nullptr);
  if (!window) return 2;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
