/*
 * Words the trap counts, and reports datagram loss as a running total, no more often than Interval
 * allows.
 */
#include "app/lossreport.h"

std::string ShownText(uint64_t Shown, uint64_t Lost, bool AlwaysLost) {
  std::string text = std::to_string(Shown) + (Shown == 1 ? " trap shown" : " traps shown");
  if (Lost > 0 || AlwaysLost) text += ", " + std::to_string(Lost) + " lost";
  return text;
}

std::optional<std::string> TLossReporter::Report(const TDatagramLoss& Loss, TTime Now) {
  if (Loss.Total() <= FReported) return std::nullopt;
  // Returns before FReported changes, so loss held back here is still reported by a later call
  // once the interval has passed.
  if (FLastReport && Now - *FLastReport < Interval) return std::nullopt;
  FReported = Loss.Total();
  FLastReport = Now;
  return "lost " + std::to_string(Loss.Total()) + (Loss.Total() == 1 ? " datagram" : " datagrams") +
         " so far (system receive buffer full: " + std::to_string(Loss.System) +
         ", program queue full: " + std::to_string(Loss.QueueFull) + ")";
}
