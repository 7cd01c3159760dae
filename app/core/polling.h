// The polling behind the main window of either system: the receiver on the trap port, the log queue
// and file, and the cycle that puts the traps into the window's pane.
#pragma once

#include <functional>
#include <string>

#include "app/core/clock.h"
#include "app/core/panelines.h"
#include "app/core/pollcycle.h"
#include "app/core/traplog.h"
#include "app/core/trapreceiver.h"
#include "app/window/windowsettings.h"
#include "snmp/snmpsend.h"

class TWindowPolling {
 public:
  // The receiver is set to the settings' port and interface and waits a millisecond for a reply;
  // the first cycle binds it. Lines is the pane's, Timer the window's, LogToFile reads the tick mark
  // of "Log to File".
  TWindowPolling(const TMainWindowSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer,
                 std::function<bool()> LogToFile);
  TWindowPolling(const TWindowPolling&) = delete;
  TWindowPolling& operator=(const TWindowPolling&) = delete;

  TSNMPSend& Snmp() { return FSnmp; }
  TPollCycle& Cycle() { return FCycle; }

  // The window's tick handler: one cycle, then Then (the status follows every cycle, also one
  // that ends with an exception, which passes on after it).
  void RunCycle(const std::function<void()>& Then);

  // The status bar's texts. The port state: "Listening on UDP port N" once bound, "UDP port PORT:
  // <reason>, retrying" after a failed bind, "Opening UDP port PORT" before the first one; then
  // "; logging to LOGPATH" while Logging. The count of traps shown and lost.
  std::string PortState(bool Logging);
  std::string Count();

 private:
  // Made in this order, and gone in the reverse: the cycle first, the queue last.
  TLogQueue FLogQueue;
  TSNMPSend FSnmp;
  TSnmpTrapReceiver FReceiver{FSnmp};
  TTrapLogFile FLogFile;
  TSystemClock FClock;
  TPollCycle FCycle;
};
