// The trap polling cycle: received traps become display entries and log records.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/core/clock.h"
#include "app/core/datetimetext.h"
#include "app/core/displayentry.h"
#include "app/core/ignoredcounts.h"
#include "app/core/panelines.h"
#include "app/core/traplog.h"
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

// A trap as the cycle shows it: its entry, its decoded fields (valid until the next receive), and
// the local time the entry is dated with.
struct TShownTrap {
  const TDisplayEntry& Entry;
  const TTrapReceiver& Trap;
  const std::tm& Time;
};

// A datagram received and not shown, as the cycle tells of it: why, what it was, who sent it and
// when it was taken (valid during the call only).
struct TIgnoredDatagram {
  TIgnoreReason Reason;
  const std::string& Detail;
  const std::string& Sender;
  const std::tm& Time;
};

// The display entry of the trap the receiver has just received: DateTime (DateTimeText of the time
// it is dated with), host, trap description, the uptime when there is one, one line per binding
// (as many as ShownBindings allows, then a line that says how many more there were).
TDisplayEntry BuildEntry(const TTrapReceiver& Receiver, const std::string& DateTime);

// One run of the timer's tick handler: takes every waiting datagram from the receiver, keeps the
// traps of the maker's enterprise subtree (counting every other datagram as ignored), puts each one's display entry at
// the top of the pane and queues its log record, trims the pane to PaneLimit characters, then writes the queue to the
// log file when LogToFile() says so or discards it, and always restarts the timer. Exceptions from the receiver, the
// pane or the log file pass through after the timer restart; records queued before an exception stay queued for the
// next cycle.
class TPollCycle {
 public:
  static constexpr size_t PaneLimit = 131072;
  static constexpr const char* EnterprisePrefix = "1.3.6.1.4.1.8743.";

  TPollCycle(TTrapReceiver& Receiver, TPaneLines& Lines, TCycleTimer& Timer, TLogQueue& LogQueue,
             const TTrapLogFile& LogFile, TClock& Clock, std::function<bool()> LogToFile);

  // The tick handler (Timer1Timer).
  void Run();

  // How long one cycle keeps taking datagrams before it ends and asks for the next cycle at once.
  void SetReceiveBudget(std::chrono::milliseconds Budget) { FReceiveBudget = Budget; }

  // Number of entries shown since construction (Clear of the pane does not reset it).
  uint64_t ShownCount() const { return FShownCount; }
  // Datagrams received and not shown since construction, by reason.
  const TIgnoredCounts& Ignored() const { return FIgnored; }
  // Number of log records not kept since construction: too large, or the queue full. Each was
  // told as it happened (a full queue once a stretch); the console gives the sum at its end,
  // where the window has no place for it.
  uint64_t LogRecordsDropped() const { return FLogRecordsDropped; }
  // Whether the last write-out of the log failed (its records wait in the queue).
  bool LogFailing() const { return FLogFailing; }

  // Called with each trap right after its entry is shown.
  std::function<void(const TShownTrap& Shown)> OnTrapShown;
  // Called with each datagram counted as ignored, when set.
  std::function<void(const TIgnoredDatagram& Ignored)> OnIgnored;
  // Called with a line for the user about the log file: a torn record cut off its end, a record
  // too large to keep, its records no longer kept while it cannot be written, and its being
  // written again after a failure. Failures themselves are thrown, as ever.
  std::function<void(const std::string& Text)> OnLogNotice;

 private:
  // The receive loop, with the pane's update bracket and trim; true when it ended for the budget.
  bool ShowWaitingTraps();
  void CountIgnored(TIgnoreReason Reason, const std::string& Detail);
  void QueueLogRecord(std::string Record);
  void WriteOutLog();
  void Notice(const std::string& Text) const;

  TTrapReceiver& FReceiver;
  TPaneLines& FLines;
  TCycleTimer& FTimer;
  TLogQueue& FLogQueue;
  const TTrapLogFile& FLogFile;
  TClock& FClock;
  std::function<bool()> FLogToFile;
  std::chrono::milliseconds FReceiveBudget{100};
  uint64_t FShownCount = 0;
  uint64_t FLogRecordsDropped = 0;
  TIgnoredCounts FIgnored;
  TDateTimeTexts FDateTimes;
  bool FLogFailing = false;        // the last write-out failed
  bool FLogQueueFullTold = false;  // the queue has been full since it last drained, and it was said
};
