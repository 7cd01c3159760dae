#include "app/core/pollcycle.h"

#include <utility>

#include "app/core/bindingbudget.h"
#include "app/core/bindingtext.h"
#include "app/core/counttext.h"
#include "app/core/scopeexit.h"
#include "app/core/trapcatalogue.h"

TPollCycle::TPollCycle(TTrapReceiver& Receiver, TPaneLines& Lines, TCycleTimer& Timer, TLogQueue& LogQueue,
                       const TTrapLogFile& LogFile, TClock& Clock, std::function<bool()> LogToFile)
    : FReceiver(Receiver),
      FLines(Lines),
      FTimer(Timer),
      FLogQueue(LogQueue),
      FLogFile(LogFile),
      FClock(Clock),
      FLogToFile(std::move(LogToFile)) {}

TDisplayEntry BuildEntry(const TTrapReceiver& Receiver, const std::string& DateTime) {
  const std::string& host = Receiver.OldTrapHost();
  const std::string& hostIP = Receiver.HostIP();
  TDisplayEntry entry;
  entry.Append(DateTime);
  entry.NextColumn();
  entry.Append("Trap! ");
  entry.NextColumn();
  entry.Append(host == hostIP ? host : host + "/" + hostIP);
  for (const std::string& column :
       DescribeTrapColumns(Receiver.OldTrapEnterprise(), Receiver.OldTrapGen(), Receiver.OldTrapSpec())) {
    entry.NextColumn();
    entry.Append(column);
  }
  // TimeTicks are unsigned: a device up for more than 248 days sends a value the record holds as
  // negative.
  const auto ticks = static_cast<uint32_t>(Receiver.OldTrapTimeTicks());
  if (ticks != 0) {
    entry.NextLine();
    entry.Append("UpTime: " + FormatUpTime(ticks));
  }
  const TShownBindings shown = ShownBindings(Receiver);
  for (size_t i = 0; i < shown.Count; ++i) {
    entry.NextLine();
    const int32_t tag = Receiver.BindingValueTag(i);
    entry.Append(DescribeBinding(Receiver.BindingObjectId(i), ShownValueText(Receiver.BindingValueText(i), tag), tag));
  }
  if (shown.Left > 0) {
    entry.NextLine();
    entry.Append(BindingsLeftText(shown));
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

void TPollCycle::Notice(const std::string& Text) const {
  if (OnLogNotice) OnLogNotice(Text);
}

// Queues a record for the log. One too large ever to be kept is told each time, one refused by
// a full queue once until the queue next drains.
void TPollCycle::QueueLogRecord(std::string Record) {
  const size_t size = Record.size();
  const TLogPush pushed = FLogQueue.push_back(std::move(Record));
  if (pushed == TLogPush::Kept) return;
  ++FLogRecordsDropped;
  if (pushed == TLogPush::TooLarge) {
    Notice(FLogFile.Path() + ": a record of " + CountText(size, "octet") + " was too large to keep");
  } else if (!FLogQueueFullTold) {
    FLogQueueFullTold = true;
    // The queue fills with records that wait for a failed write-out; before any failure, only
    // within one cycle and with limits far below the defaults.
    Notice(FLogFailing ? FLogFile.Path() + " cannot be written and " + CountText(FLogQueue.size(), "record") +
                             " wait for it: newer records are not kept until it can"
                       : FLogFile.Path() + ": " + CountText(FLogQueue.size(), "record") +
                             " wait for it, as many as are kept: newer records are not kept until they are written");
  }
}

// Writes the queued records out, and once writing works again after a failure, says so, with
// the number of records that could not be kept meanwhile.
void TPollCycle::WriteOutLog() {
  const bool wasFailing = std::exchange(FLogFailing, true);  // stays set when the write-out throws
  FLogFile.FlushLogQueue(FLogQueue, [this](const std::string& Text) { Notice(Text); });
  FLogFailing = false;
  FLogQueueFullTold = false;  // the queue has drained
  if (!wasFailing) return;
  const uint64_t notKept = FLogQueue.TakeNotKept();
  Notice(FLogFile.Path() + " is written again" +
         (notKept == 0 ? "" : "; " + CountText(notKept, "record") + " lost while it could not be written"));
}

bool TPollCycle::ShowWaitingTraps() {
  bool updating = false;
  const auto beginUpdateOnce = [&] {
    if (!updating) {
      FLines.BeginUpdate();
      updating = true;
    }
  };
  // The pane is trimmed and its update bracket closed however the receive loop ends.
  const TScopeExit trimPane([&] {
    while (FLines.TextLength() > PaneLimit) {
      beginUpdateOnce();
      FLines.Delete(FLines.Count() - 1);
    }
    if (updating) FLines.EndUpdate();
  });

  const auto deadline = FClock.Monotonic() + FReceiveBudget;
  for (TReceiveOutcome outcome = FReceiver.ReceiveTrap(); outcome != TReceiveOutcome::NothingWaiting;
       outcome = FReceiver.ReceiveTrap()) {
    if (outcome == TReceiveOutcome::Ignored) {
      CountIgnored(FReceiver.IgnoredReason(), FReceiver.IgnoredDetail());
    } else if (!FReceiver.OldTrapEnterprise().starts_with(EnterprisePrefix)) {
      CountIgnored(TIgnoreReason::OtherEnterprise, FReceiver.OldTrapEnterprise());
    } else {
      const std::tm now = FClock.Now();
      const TDisplayEntry entry = BuildEntry(FReceiver, FDateTimes.TextOf(now));
      beginUpdateOnce();
      FLines.Insert(0, entry.Text() + "\r\n");
      // With logging off the record would only be discarded at the end of the cycle: it is not
      // made (within one cycle the tick mark cannot change).
      if (FLogToFile()) QueueLogRecord(QuoteForLog(entry));
      ++FShownCount;
      if (OnTrapShown) OnTrapShown({entry, FReceiver, now});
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
    budgetSpent = ShowWaitingTraps();
    if (!FLogQueue.empty()) {
      if (FLogToFile())
        WriteOutLog();
      else
        FLogQueue.clear();
    }
  }
  if (budgetSpent) FTimer.RunNextCycleAtOnce();
}
