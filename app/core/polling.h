// The polling behind every front end (the console, the Qt window, the Win32 window): the receiver
// on the trap port, the log queue and file, the clock, and the cycle that puts the traps into the
// front end's pane. A new front end, or a new setting, is made here once.
#pragma once

#include <functional>
#include <string>

#include "app/core/clock.h"
#include "app/core/panelines.h"
#include "app/core/pollcycle.h"
#include "app/core/traplog.h"
#include "app/core/trapreceiver.h"
#include "snmp/snmpsend.h"

// What the command line sets (the program: PollingSettings in app/console/console.h), and tests
// change.
struct TPollingSettings {
  std::string LogFile;           // the log file (see logplace.h)
  std::string TrapPort = "162";  // the port the receiver binds
  std::string TrapInterface;     // the address it binds; empty keeps the receiver's own default
  bool LogToFile = false;        // start with logging on (--log)
};

class TPolling {
 public:
  // The receiver is set to the settings' port and interface and waits a millisecond for a reply;
  // the first cycle binds it. Lines is the front end's pane, Timer its timer, LogToFile tells
  // whether logging is on.
  TPolling(const TPollingSettings& Settings, TPaneLines& Lines, TCycleTimer& Timer, std::function<bool()> LogToFile);
  TPolling(const TPolling&) = delete;
  TPolling& operator=(const TPolling&) = delete;

  TSNMPSend& Snmp() { return FSnmp; }
  TPollCycle& Cycle() { return FCycle; }
  TLogQueue& LogQueue() { return FLogQueue; }
  const TTrapLogFile& LogFile() const { return FLogFile; }

  // Whether the trap port is bound: "listening on UDP port N" once it is, "UDP port PORT: <reason>,
  // retrying" after a failed bind, "opening UDP port PORT" before the first one.
  std::string PortState() const;
  // The traps shown and lost: "1520 traps shown", "1520 traps shown, 12 lost".
  std::string Count() const;

 private:
  // Made in this order, and gone in the reverse: the cycle first, the queue last.
  TLogQueue FLogQueue;
  TSNMPSend FSnmp;
  TSnmpTrapReceiver FReceiver{FSnmp};
  TTrapLogFile FLogFile;
  TSystemClock FClock;
  TPollCycle FCycle;
};
