// What the program sets, and tests change, in the main window of either system.
#pragma once

#include <chrono>
#include <string>

#include "app/core/pollcycle.h"

struct TMainWindowSettings {
  std::string LogFile;           // the log file (the program: see logplace.h)
  std::string TrapPort = "162";  // the port the receiver binds
  std::string TrapInterface;     // the address it binds; empty keeps the receiver's own default
  bool LogToFile = false;        // start with "Log to File" ticked (--log)
  std::chrono::milliseconds CycleInterval = TCycleTimer::Interval;  // the pause between two polls
};
