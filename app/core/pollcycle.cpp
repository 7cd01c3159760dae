/*
 * Runs one poll cycle: stops the timer, takes datagrams from the receiver until none waits or the
 * time budget is spent, ends the cycle for the outputs and starts the timer again. A datagram the
 * receiver ignores, or whose enterprise the catalogue does not keep, is counted by its reason; any
 * other is copied into FTrap, stamped, named, built into an entry and passed to the outputs.
 */
#include "app/core/pollcycle.h"

#include <exception>

#include "app/core/bindingbudget.h"
#include "app/core/bindingtext.h"
#include "app/core/scopeexit.h"

TPollCycle::TPollCycle(TTrapReceiver& Receiver, const TTrapCatalogue& Catalogue, TTrapOutputs& Outputs,
                       TCycleTimer& Timer, TClock& Clock)
    : FReceiver(Receiver), FCatalogue(Catalogue), FOutputs(Outputs), FTimer(Timer), FClock(Clock) {}

TDisplayEntry BuildEntry(const TTrap& Trap, const std::string& DateTime) {
  TDisplayEntry entry;
  entry.Append(DateTime);
  entry.NextColumn();
  // The blank after "Trap!" makes both words six octets long.
  entry.Append(Trap.Pdu == TPduKind::Inform ? "Inform" : "Trap! ");
  entry.NextColumn();
  entry.Append(Trap.Agent == Trap.Sender ? Trap.Agent : Trap.Agent + "/" + Trap.Sender);
  if (!Trap.Family.empty()) {
    entry.NextColumn();
    entry.Append(Trap.Family);
  }
  // Columns, not one text with TABs: the enterprise identifier, which a device may fill with any
  // octets, stays inside one column.
  if (!Trap.EnterpriseNamed) {
    entry.NextColumn();
    entry.Append("OID:" + Trap.Enterprise + " ");
  }
  entry.NextColumn();
  entry.Append(Trap.Name.empty() ? "Specific:" + std::to_string(Trap.Specific) : Trap.Name);
  if (Trap.UpTime != 0) {
    entry.NextLine();
    entry.Append("UpTime: " + FormatUpTime(Trap.UpTime));
  }
  for (size_t i = 0; i < Trap.BindingCount(); ++i) {
    const TTrapBinding binding = Trap.Binding(i);
    entry.NextLine();
    entry.Append(binding.Line);
  }
  if (Trap.BindingsLeft > 0) {
    entry.NextLine();
    entry.Append(BindingsLeftText(Trap.BindingsLeft, Trap.LeftOctets));
  }
  return entry;
}

void TPollCycle::CountIgnored(TIgnoreReason Reason, const std::string& Detail) {
  FIgnored.Add(Reason);
  if (OnIgnored) {
    const std::tm now = FClock.Now();
    OnIgnored({Reason, Detail, FReceiver.HostIP(), now});
  }
}

bool TPollCycle::ShowWaitingTraps() {
  const auto deadline = FClock.Monotonic() + FReceiveBudget;
  // The deadline is tested only after a datagram was handled, so a cycle gets through at least one
  // that waits, however small the budget; ignored ones use up the budget too.
  for (TReceiveOutcome outcome = FReceiver.ReceiveTrap(); outcome != TReceiveOutcome::NothingWaiting;
       outcome = FReceiver.ReceiveTrap()) {
    if (outcome == TReceiveOutcome::Ignored) {
      CountIgnored(FReceiver.IgnoredReason(), FReceiver.IgnoredDetail());
    } else if (!FCatalogue.Keeps(FReceiver.OldTrapEnterprise())) {
      CountIgnored(TIgnoreReason::OtherEnterprise, FReceiver.OldTrapEnterprise());
    } else {
      // Copied only once the trap is known to be kept. BuildEntry reads FTrap as it stands, so the
      // time and the naming must come before it.
      FReceiver.CopyTrap(FTrap);
      FTrap.Time = FClock.Now();
      FCatalogue.NameTrap(FTrap);
      const TDisplayEntry entry = BuildEntry(FTrap, FDateTimes.TextOf(FTrap.Time));
      ++FShownCount;
      FOutputs.Write({FTrap, entry});
    }
    // A trap storm must not hold the caller for long: the rest waits for the next cycle, which is
    // asked for at once.
    if (FClock.Monotonic() >= deadline) return true;
  }
  return false;
}

void TPollCycle::Run() {
  FTimer.SetEnabled(false);
  bool budgetSpent = false;
  {
    // The timer runs again however the cycle ends.
    const TScopeExit restartTimer([this] { FTimer.SetEnabled(true); });
    std::exception_ptr failure;
    try {
      budgetSpent = ShowWaitingTraps();
    } catch (...) {
      // Held back so that the outputs' cycle is ended after a failure too, with the exception
      // handed to it.
      failure = std::current_exception();
    }
    FOutputs.EndCycle(failure);
  }
  // Comes after the guard has enabled the timer again. An exception out of EndCycle skips this
  // request but not the restart.
  if (budgetSpent) FTimer.RunNextCycleAtOnce();
}
