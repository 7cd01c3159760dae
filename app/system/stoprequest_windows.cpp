#include "app/system/stoprequest.h"

#include <windows.h>

#include <algorithm>

namespace {

HANDLE StopEvent = nullptr;   // set by a console control event
HANDLE EndedEvent = nullptr;  // set when the program has finished its last cycle

// Runs on a thread of its own. Ctrl+C and Ctrl+Break are answered at once and the program ends at
// its next wait; for the console closing, the user logging off or the system shutting down the
// process ends when the handler returns, so the handler waits (for less than the system's five
// seconds) until the waiting traps are shown and logged.
BOOL WINAPI OnConsoleControl(DWORD event) {
  SetEvent(StopEvent);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    WaitForSingleObject(EndedEvent, 4500);
  return TRUE;
}

}  // namespace

TStopRequest::TStopRequest() {
  StopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EndedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

TStopRequest::~TStopRequest() { SetEvent(EndedEvent); }

bool TStopRequest::WaitUntil(std::chrono::steady_clock::time_point Due) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Due - std::chrono::steady_clock::now());
  const auto wait = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 0x7FFFFFFF));
  return WaitForSingleObject(StopEvent, wait) == WAIT_OBJECT_0;
}
