/*
 * Words the counts of shown traps and lost datagrams, and limits how often growing loss is told.
 */
#include "app/core/lossreport.h"

#include "app/core/counttext.h"

std::string ShownText(uint64_t Shown, uint64_t Lost, bool AlwaysLost) {
  std::string text = CountText(Shown, "trap") + " shown";
  if (Lost > 0 || AlwaysLost) text += ", " + std::to_string(Lost) + " lost";
  return text;
}

std::optional<std::string> TLossReporter::Report(const TDatagramLoss& Loss, TTime Now) {
  if (Loss.Total() <= FReported) return std::nullopt;
  // FReported stays unchanged here, so the growth is left for a later call: 3 lost at 0 s are
  // told, 5 at 0.4 s are not, and a call at 1 s tells the 5.
  if (FLastReport && Now - *FLastReport < Interval) return std::nullopt;
  FReported = Loss.Total();
  FLastReport = Now;
  return "lost " + CountText(Loss.Total(), "datagram") +
         " so far (system receive buffer full: " + std::to_string(Loss.System) +
         ", program queue full: " + std::to_string(Loss.QueueFull) + ")";
}
