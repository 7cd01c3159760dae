// How the program tells of traps shown and datagrams lost: the count the window's status bar and
// the console's last line give, and when the console speaks of loss while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "snmp/udpsocket.h"

// "1 trap shown" or "N traps shown", then ", M lost" once anything was lost (or always, with
// AlwaysLost).
std::string ShownText(uint64_t Shown, uint64_t Lost, bool AlwaysLost = false);

// Tells of loss as soon as it first happens, then at most once per Interval while it grows, so
// that a storm cannot flood standard error.
class TLossReporter {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds Interval{1};

  // The line to print now about Loss, or nothing.
  std::optional<std::string> Report(const TDatagramLoss& Loss, TTime Now);

 private:
  uint64_t FReported = 0;
  std::optional<TTime> FLastReport;
};
