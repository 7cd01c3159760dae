// The lines --show-ignored prints, one per ignored datagram, at most so many a second so that a
// flood of junk cannot flood the terminal: the rest is counted and told in one line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/pollcycle.h"

class TIgnoredReporter {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds Interval{1};
  static constexpr uint32_t LinesPerInterval = 20;

  // The lines to print now for Ignored, which arrived at Now: its own line ("ignored
  // 2026-12-17 10:15:30 from 192.0.2.7 (not accepted: SNMPv2c SNMPv2-Trap)"), unless this
  // interval's lines are spent, and before it the count of those not printed in the last one.
  std::vector<std::string> Report(const TIgnoredDatagram& Ignored, TTime Now);
  // The count of lines not printed, once the last interval is over; called also when nothing
  // arrives, and at the end.
  std::optional<std::string> Flush(TTime Now, bool AtEnd = false);

 private:
  std::optional<TTime> FIntervalStart;
  uint32_t FPrinted = 0;  // in this interval
  uint64_t FHeld = 0;     // not printed in this interval
};
