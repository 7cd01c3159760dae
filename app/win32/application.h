// The application object of the Windows window: the message loop, and the default handling of any
// exception that escapes a handler, which shows the message in a modal error box and lets the
// program go on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "app/window/errorboxtext.h"

// Posted to the main window to open the waiting error boxes from the message loop.
inline constexpr UINT WM_SHOWERRORS = WM_APP + 1;

class TApplication {
 public:
  // There is one, made first by the program; Instance() is null before and after it.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  static TApplication* Instance() { return FInstance; }

  // The window whose message loop opens the error boxes; it calls ShowWaitingErrors on
  // WM_SHOWERRORS.
  void SetMainWindow(HWND Window) { FMainWindow = Window; }
  // What the main window takes from the message loop before it is dispatched, outside a modal
  // window's own loop: its shortcut keys and the keys of its modeless dialogs. True when taken.
  void SetMessageFilter(std::function<bool(MSG& Message)> Filter) { FMessageFilter = std::move(Filter); }

  // Reports an exception message in an error box, by the rules of TErrorBoxQueue.
  void ShowException(const std::string& Message);
  void ShowWaitingErrors();
  // What failed works again (TErrorBoxQueue::Recovered).
  void Recovered() { FErrors.Recovered(); }

  // Runs the message loop until WM_QUIT; returns its exit code.
  int Run();

  // A modal window's own message loop: dispatches every message until Done() is true, with the
  // keyboard navigation of a dialog in Modal. False when WM_QUIT came first; it is posted again,
  // so that the loop under this one ends too.
  bool RunModal(HWND Modal, const std::function<bool()>& Done);

 private:
  // 1 when the loop took WM_QUIT, 0 when Done() ended it, -1 when GetMessage failed.
  int Loop(HWND Modal, const std::function<bool()>& Done);

  static TApplication* FInstance;
  HWND FMainWindow = nullptr;
  std::function<bool(MSG& Message)> FMessageFilter;
  int FExitCode = 0;
  TErrorBoxQueue FErrors;
};

// Reports the exception being handled to the application object; call it inside a catch block.
void ReportHandlerException() noexcept;

// Runs a window procedure's handling of a message so that no exception ever unwinds through
// Windows: whatever escapes goes to the error box, and the message counts as handled.
template <class Handler>
LRESULT RunHandler(Handler&& Handle) noexcept {
  try {
    return Handle();
  } catch (...) {
    ReportHandlerException();
    return 0;
  }
}
