// The polling cycle's timer as a timer of the main window.
#pragma once

#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "app/core/pollcycle.h"

class TWin32CycleTimer : public TCycleTimer {
 public:
  // The window gets WM_TIMER with Id; Interval is the pause while the timer runs normally.
  TWin32CycleTimer(HWND Window, UINT_PTR Id, std::chrono::milliseconds Interval)
      : FWindow(Window), FId(Id), FInterval(Interval) {}

  void SetEnabled(bool Enabled) override {
    if (Enabled)
      Start(static_cast<UINT>(FInterval.count()));
    else
      KillTimer(FWindow, FId);
  }
  // A timer message is made only when no other message waits, so input and painting still go
  // first in a storm; a posted message would starve them. The next cycle sets the full interval
  // again.
  void RunNextCycleAtOnce() override { Start(USER_TIMER_MINIMUM); }

 private:
  void Start(UINT Milliseconds) {
    if (!SetTimer(FWindow, FId, Milliseconds, nullptr)) throw std::runtime_error("Cannot start the polling timer");
  }

  HWND FWindow;
  UINT_PTR FId;
  std::chrono::milliseconds FInterval;
};
