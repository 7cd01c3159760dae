/*
 * Gives ignored datagrams a line each until the interval's lines are spent, then only counts them;
 * an interval opens with the first datagram after the last one closed, not on a fixed tick.
 */
#include "app/core/ignoredreport.h"

#include <ctime>
#include <utility>

#include "app/core/counttext.h"

std::vector<std::string> TIgnoredReporter::Report(const TIgnoredDatagram& Ignored, TTime Now) {
  std::vector<std::string> lines;
  // Closing a finished interval first resets FPrinted, so this datagram gets a line again.
  if (auto held = Flush(Now)) lines.push_back(std::move(*held));
  if (!FIntervalStart) FIntervalStart = Now;
  // Of 25 datagrams in one interval, 20 get lines and FHeld ends at 5.
  if (FPrinted == LinesPerInterval) {
    ++FHeld;
    return lines;
  }
  ++FPrinted;
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &Ignored.Time);
  std::string line =
      std::string("ignored ") + time + " from " + Ignored.Sender + " (" + IgnoreReasonText(Ignored.Reason);
  if (!Ignored.Detail.empty()) line += ": " + Ignored.Detail;
  line += ')';
  lines.push_back(std::move(line));
  return lines;
}

std::optional<std::string> TIgnoredReporter::Flush(TTime Now, bool AtEnd) {
  if (!FIntervalStart || (!AtEnd && Now - *FIntervalStart < Interval)) return std::nullopt;
  // Closed even when nothing was held, so that the next datagram opens a new interval.
  FIntervalStart.reset();
  FPrinted = 0;
  if (FHeld == 0) return std::nullopt;
  const uint64_t held = std::exchange(FHeld, 0);
  return CountText(held, "more ignored datagram") + " not shown";
}
