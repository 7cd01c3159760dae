/*
 * Runs one polling cycle: it drains the receiver, shows each matching trap at the top of the pane
 * and queues it for the log, then trims the pane and flushes the queue. The timer is off for the
 * whole cycle and is switched on again on success and failure alike. When receiving fails, entries
 * already queued stay in the queue for a later cycle.
 */
#include "app/pollcycle.h"

#include <utility>

#include "app/bindingtext.h"
#include "app/trapcatalogue.h"

TPollCycle::TPollCycle(TTrapReceiver& Receiver, TPaneLines& Lines, TCycleTimer& Timer, TLogQueue& LogQueue,
                       const TTrapLogFile& LogFile, TClock& Clock, std::function<bool()> LogToFile)
    : FReceiver(Receiver),
      FLines(Lines),
      FTimer(Timer),
      FLogQueue(LogQueue),
      FLogFile(LogFile),
      FClock(Clock),
      FLogToFile(std::move(LogToFile)) {}

std::string TPollCycle::BuildEntry() const {
  const std::string& host = FReceiver.OldTrapHost();
  const std::string& hostIP = FReceiver.HostIP();
  std::string entry = DateTimeText(FClock.Now()) + "\tTrap! \t" + (host == hostIP ? host : host + "/" + hostIP) +
                      "\t" + DescribeTrap(FReceiver.OldTrapEnterprise(), FReceiver.OldTrapSpec());
  // A tick count of zero leaves the uptime line out.
  if (FReceiver.OldTrapTimeTicks() > 0) entry += "\r\n\tUpTime: " + FormatUpTime(FReceiver.OldTrapTimeTicks());
  for (size_t i = 0; i < FReceiver.BindingCount(); ++i)
    entry += "\r\n\t" + DescribeBinding(FReceiver.BindingObjectId(i), FReceiver.BindingValueText(i));
  return entry;
}

void TPollCycle::Run() {
  bool updating = false;
  // Opens the update bracket at the first change only, so a cycle that changes nothing never
  // touches the pane.
  auto beginUpdateOnce = [&] {
    if (!updating) {
      FLines.BeginUpdate();
      updating = true;
    }
  };
  // The pane is trimmed and its update bracket closed whether or not the receive loop fails.
  auto trimPane = [&] {
    while (FLines.TextLength() > PaneLimit) {
      beginUpdateOnce();
      FLines.Delete(FLines.Count() - 1);
    }
    if (updating) FLines.EndUpdate();
  };

  FTimer.SetEnabled(false);
  bool budgetSpent = false;
  try {
    try {
      const auto deadline = std::chrono::steady_clock::now() + FReceiveBudget;
      for (TReceiveOutcome outcome = FReceiver.ReceiveTrap(); outcome != TReceiveOutcome::NothingWaiting;
           outcome = FReceiver.ReceiveTrap()) {
        // Traps of other enterprises are dropped here, but still use up the time budget.
        if (outcome == TReceiveOutcome::Received && FReceiver.OldTrapEnterprise().starts_with(EnterprisePrefix)) {
          const std::string entry = BuildEntry();
          beginUpdateOnce();
          FLines.Insert(0, entry + "\r\n");
          FLogQueue.push_back(QuoteForLog(entry));
          ++FShownCount;
          if (OnEntryShown) OnEntryShown(entry);
        }
        // A trap storm must not hold the caller for long: the rest waits for the next cycle,
        // which is asked for at once.
        if (std::chrono::steady_clock::now() >= deadline) {
          // Tested after the receive, so even a spent budget lets one trap through per cycle.
          budgetSpent = true;
          break;
        }
      }
    } catch (...) {
      trimPane();
      throw;
    }
    trimPane();
    if (!FLogQueue.empty()) {
      if (FLogToFile())
        FLogFile.FlushLogQueue(FLogQueue);
      else
        FLogQueue.clear();
    }
  } catch (...) {
    FTimer.SetEnabled(true);
    throw;
  }
  FTimer.SetEnabled(true);
  // Asked for only once the timer is enabled again.
  if (budgetSpent) FTimer.RunNextCycleAtOnce();
}
