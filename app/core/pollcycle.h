// The trap polling cycle: received traps become trap records and display entries, handed to the
// outputs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/core/clock.h"
#include "app/core/datetimetext.h"
#include "app/core/displayentry.h"
#include "app/core/ignoredcounts.h"
#include "app/core/trap.h"
#include "app/core/trapcatalogue.h"
#include "app/core/trapoutput.h"
#include "app/core/trapreceiver.h"

// The one-second timer that drives the cycle: a QTimer in the Qt window, a Win32 timer in the
// Win32 window, a wait in the console's loop.
class TCycleTimer {
 public:
  // The pause between the end of one cycle and the start of the next.
  static constexpr std::chrono::milliseconds Interval{1000};

  virtual ~TCycleTimer() = default;
  // false stops the ticks; true starts a new full interval from now.
  virtual void SetEnabled(bool Enabled) = 0;
  // The cycle was cut short with traps still waiting: run the next cycle at once rather than a
  // full interval later (called after SetEnabled(true)).
  virtual void RunNextCycleAtOnce() = 0;
};

// A datagram received and not shown, as the cycle tells of it: why, what it was, who sent it and
// when it was taken (valid during the call only).
struct TIgnoredDatagram {
  TIgnoreReason Reason;
  const std::string& Detail;
  const std::string& Sender;
  const std::tm& Time;
};

// The display entry of a trap: DateTime (DateTimeText of the time it is dated with), what it came
// in ("Trap! ", or "Inform" for an InformRequest), host, family
// and name (or the enterprise's identifier and the code where the catalogue lacks them), the
// uptime when there is one, the line the catalogue gave each binding kept (NameTrap), then a line
// that says how many more there were.
TDisplayEntry BuildEntry(const TTrap& Trap, const std::string& DateTime);

// One run of the timer's tick handler: takes every waiting datagram from the receiver, keeps the
// traps of the enterprises the catalogue keeps (counting every other datagram as ignored), makes
// each one's record and display entry and hands them to the outputs, then ends the outputs' cycle,
// and always restarts the timer. Exceptions from the receiver or the outputs pass through after
// the timer restart.
class TPollCycle {
 public:
  TPollCycle(TTrapReceiver& Receiver, const TTrapCatalogue& Catalogue, TTrapOutputs& Outputs, TCycleTimer& Timer,
             TClock& Clock);

  // The tick handler (Timer1Timer).
  void Run();

  // How long one cycle keeps taking datagrams before it ends and asks for the next cycle at once.
  void SetReceiveBudget(std::chrono::milliseconds Budget) { FReceiveBudget = Budget; }

  // Number of traps shown since construction (Clear of the pane does not reset it).
  uint64_t ShownCount() const { return FShownCount; }
  // Datagrams received and not shown since construction, by reason.
  const TIgnoredCounts& Ignored() const { return FIgnored; }

  // Called with each datagram counted as ignored, when set.
  std::function<void(const TIgnoredDatagram& Ignored)> OnIgnored;

 private:
  // The receive loop; true when it ended for the budget.
  bool ShowWaitingTraps();
  void CountIgnored(TIgnoreReason Reason, const std::string& Detail);

  TTrapReceiver& FReceiver;
  const TTrapCatalogue& FCatalogue;
  TTrapOutputs& FOutputs;
  TCycleTimer& FTimer;
  TClock& FClock;
  std::chrono::milliseconds FReceiveBudget{100};
  uint64_t FShownCount = 0;
  TIgnoredCounts FIgnored;
  TDateTimeTexts FDateTimes;
  TTrap FTrap;  // the trap being shown, its storage kept from one to the next
};
