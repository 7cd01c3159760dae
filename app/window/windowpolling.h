// The polling behind the main window of either system: the polling every front end shares, with
// the window's shorter receive, its tick handler and its status bar's texts.
#pragma once

#include <functional>
#include <string>

#include "app/core/panelines.h"
#include "app/core/pollcycle.h"
#include "app/core/polling.h"
#include "app/window/windowsettings.h"

class TWindowPolling : public TPolling {
 public:
  // Lines is the pane's, Timer the window's, LogToFile reads the tick mark of "Log to File".
  TWindowPolling(const TMainWindowSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                 std::function<bool()> LogToFile);

  // The window's tick handler: one cycle, then Then (the status follows every cycle, also one that
  // ends with an exception, which passes on after it).
  void RunCycle(const std::function<void()>& Then);

  // The status bar's port state: "Listening on UDP 0.0.0.0:162" and the like (TPolling::PortState), then
  // "; logging to LOGPATH" while Logging, or "; traps.log cannot be written: 12 records waiting"
  // while its records wait for a write-out that failed.
  std::string PortState(bool Logging) const;
};
