// What the program sets, and tests change, in the main window of either system.
#pragma once

#include <chrono>

#include "app/core/pollcycle.h"
#include "app/core/polling.h"

struct TMainWindowSettings : TPollingSettings {
  std::chrono::milliseconds CycleInterval = TCycleTimer::Interval;  // the pause between two polls
};
