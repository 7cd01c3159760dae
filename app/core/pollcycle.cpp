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
  size_t octets = 96 + DateTime.size() + Trap.Agent.size() + Trap.Sender.size() + Trap.Family.size() +
                  Trap.Enterprise.size() + Trap.Name.size();
  for (size_t i = 0; i < Trap.BindingCount(); ++i) octets += 3 + Trap.Binding(i).Line.size();
  entry.Reserve(octets);
  entry.Append(DateTime);
  entry.NextColumn();
  entry.Append(Trap.Pdu == TPduKind::Inform ? "Inform" : "Trap! ");
  entry.NextColumn();
  entry.Append(Trap.Agent);
  if (Trap.Agent != Trap.Sender) {
    entry.Append("/");
    entry.Append(Trap.Sender);
  }
  if (!Trap.Family.empty()) {
    entry.NextColumn();
    entry.Append(Trap.Family);
  }
  // Columns, not one text with TABs: the enterprise identifier, which a device may fill with any
  // octets, stays inside one column.
  if (!Trap.EnterpriseNamed) {
    entry.NextColumn();
    entry.Append("OID:");
    entry.Append(Trap.Enterprise);
    entry.Append(" ");
  }
  entry.NextColumn();
  entry.Append(Trap.Name.empty() ? "Specific:" + std::to_string(Trap.Specific) : Trap.Name);
  if (Trap.UpTime != 0) {
    entry.NextLine();
    entry.Append("UpTime: ");
    entry.Append(FormatUpTime(Trap.UpTime));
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
  for (TReceiveOutcome outcome = FReceiver.ReceiveTrap(); outcome != TReceiveOutcome::NothingWaiting;
       outcome = FReceiver.ReceiveTrap()) {
    if (outcome == TReceiveOutcome::Ignored) {
      CountIgnored(FReceiver.IgnoredReason(), FReceiver.IgnoredDetail());
    } else if (!FCatalogue.Keeps(FReceiver.OldTrapEnterprise())) {
      CountIgnored(TIgnoreReason::OtherEnterprise, FReceiver.OldTrapEnterprise());
    } else {
      FReceiver.CopyTrap(FTrap);
      FTrap.Time = FClock.Now();
      FCatalogue.NameTrap(FTrap);
      const TDisplayEntry entry = BuildEntry(FTrap, FDateTimes.TextOf(FTrap.Time));
      ++FShownCount;
      const TRuleVerdict verdict = FRules ? FRules->Judge(FTrap, entry) : TRuleVerdict{nullptr, DefaultSeverity(FTrap)};
      FTrap.Rule = verdict.Rule;
      FTrap.Severity = verdict.Severity;
      const TRepeatMark mark =
          FRepeats ? FRepeats->Offer(FTrap, FShownCount, FClock.Monotonic()) : TRepeatMark{FShownCount, 0};
      FTrap.Burst = mark.Burst;
      FTrap.Repeat = mark.Repeat;
      FOutputs.Write({FTrap, entry});
    }
    // A trap storm must not hold the caller for long: the rest waits for the next cycle, which is
    // asked for at once.
    if (FClock.Monotonic() >= deadline) return true;
  }
  return false;
}

bool TPollCycle::TellEndedRepeats(bool All) {
  if (!FRepeats) return false;
  const std::vector<TRepeatEnd> ended = FRepeats->Expire(FClock.Monotonic(), All);
  for (const TRepeatEnd& burst : ended) FOutputs.RepeatsEnded(burst);
  return !ended.empty();
}

void TPollCycle::EndRepeats() {
  // Only what was told needs the outputs' end of a cycle (their flush); without it, the log's
  // write-out is left to the end it always had.
  if (TellEndedRepeats(true)) FOutputs.EndCycle();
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
      TellEndedRepeats(false);
    } catch (...) {
      failure = std::current_exception();
    }
    FOutputs.EndCycle(failure);
  }
  if (budgetSpent) FTimer.RunNextCycleAtOnce();
}
