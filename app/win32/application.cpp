/*
 * Runs the message loops and brings exception messages to the user through them. A handler's
 * exception is queued and a message posted, and the boxes open when the main window receives it.
 * Run and RunModal share Loop, which tells them how it ended.
 */
#include "app/win32/application.h"

#include <cstdio>

#include "app/win32/widetext.h"

TApplication* TApplication::FInstance = nullptr;

TApplication::TApplication() { FInstance = this; }

TApplication::~TApplication() { FInstance = nullptr; }

void TApplication::ShowException(const std::string& Message) {
  if (FErrors.Add(Message) && FMainWindow) PostMessageW(FMainWindow, WM_SHOWERRORS, 0, 0);
}

void TApplication::ShowWaitingErrors() {
  FErrors.ShowWaiting([this](const std::string& text) {
    // Over the window the user works in: the main window, or the About box while it is open.
    HWND owner = GetActiveWindow();
    MessageBoxW(owner ? owner : FMainWindow, SystemToWide(text).c_str(), L"Dovrane", MB_ICONERROR | MB_OK);
  });
}

int TApplication::Loop(HWND Modal, const std::function<bool()>& Done) {
  while (!Done()) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW reports an error as -1, which a plain test for non-zero would take for a
    // message.
    if (got == -1) return -1;
    if (got == 0) {
      FExitCode = static_cast<int>(msg.wParam);
      return 1;
    }
    // The filter is asked only when no modal window exists, so shortcut keys do not act behind
    // one.
    if (Modal && IsWindow(Modal)) {
      if (IsDialogMessageW(Modal, &msg)) continue;
    } else if (FMessageFilter && FMessageFilter(msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

int TApplication::Run() {
  if (Loop(nullptr, [] { return false; }) < 0) return 1;
  return FExitCode;
}

bool TApplication::RunModal(HWND Modal, const std::function<bool()>& Done) {
  const int ended = Loop(Modal, Done);
  if (ended == 1) PostQuitMessage(FExitCode);
  return ended == 0;
}

void ReportHandlerException() noexcept {
  // Building or queuing the message can throw as well, and an exception leaving a noexcept
  // function would end the program.
  try {
    const std::string message = HandledExceptionMessage();
    if (TApplication* application = TApplication::Instance()) {
      application->ShowException(message);
      return;
    }
    std::fprintf(stderr, "%s\n", ErrorBoxText(message).c_str());
  } catch (...) {
  }
}
