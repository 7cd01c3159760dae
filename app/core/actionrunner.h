// The programs rules run (run = PROGRAM [ARGS]), started and watched by a thread of their own so
// that the cycle never waits for one: at most MaxRunning at once, the others waiting in a bounded
// queue; at most StartsPerSecond asked for a second by each rule, the rest skipped and counted;
// each one killed with its children when it runs past its time limit. A program that cannot
// start, ends with a status other than 0 (told with the last line it wrote to standard error) or
// is killed is told through TakeNotices.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/severity.h"
#include "app/core/trap.h"
#include "app/system/childprogram.h"

struct TActionLimits {
  size_t MaxRunning = 4;
  size_t StartsPerSecond = 10;  // for each rule
  size_t MaxWaiting = 64;       // asked for while MaxRunning run
  // How long running programs are given to end when the runner goes, before they are killed.
  std::chrono::milliseconds EndGrace{2000};
};

// At most a number of events in any second, for each of several keys: an event is allowed when
// fewer than that were allowed for its key in the second before it.
class TRateLimit {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  explicit TRateLimit(size_t PerSecond) : FPerSecond(PerSecond) {}
  // Whether an event of Key at Now (never earlier than the Now before for the key) is allowed;
  // an allowed one is counted.
  bool Allow(size_t Key, TTime Now);

 private:
  size_t FPerSecond;
  std::map<size_t, std::deque<TTime>> FAllowed;  // each key's allowed events of the last second
};

// The start of a rule's program for a trap: Run as the rule gives it, the trap's JSON line (and
// a line end) on standard input, and in the environment DOVRANE_SENDER, DOVRANE_TRAP (the name as
// the entry shows it), DOVRANE_SEVERITY (empty for none), DOVRANE_FAMILY, DOVRANE_ENTERPRISE and
// DOVRANE_SPECIFIC. A device's text is made UTF-8 (IsUtf8Text, else code page 1252) with every
// control character (NUL included) as "?": a value is only ever a value, never read by a shell.
TProgramStart ActionStart(const std::vector<std::string>& Run, const TTrap& Trap, TSeverity Severity,
                          const std::string& Json);

class TActionRunner {
 public:
  explicit TActionRunner(TActionLimits Limits = {});
  // Stop().
  ~TActionRunner();
  TActionRunner(const TActionRunner&) = delete;
  TActionRunner& operator=(const TActionRunner&) = delete;

  // Asks for Start to run for rule number Rule, named RuleName in notices, and be killed once it
  // has run for TimeLimit; never waits. False when it is skipped: the rule asked for more than
  // StartsPerSecond in the last second, or MaxWaiting already wait.
  bool Run(size_t Rule, const std::string& RuleName, TProgramStart Start, std::chrono::milliseconds TimeLimit);
  // Drops what waits (skipped, and told a rule at a time), gives the running programs EndGrace to
  // end, then kills them; returns once none runs. Runs asked for later are skipped.
  void Stop();

  uint64_t Skipped() const;
  // Programs started, and those that ended (or could not start), since construction.
  uint64_t Started() const;
  uint64_t Ended() const;
  // Lines for the user since the last call, oldest first; skipped actions as one line a rule.
  std::vector<std::string> TakeNotices();

 private:
  struct TRequest {
    std::string RuleName;
    TProgramStart Start;
    std::chrono::milliseconds TimeLimit;
  };
  struct TRunning {
    std::string RuleName;
    std::string Program;
    std::unique_ptr<TChildProgram> Child;
    std::chrono::milliseconds TimeLimit;
    std::chrono::steady_clock::time_point Deadline;
    bool Killed = false;
  };

  void Supervise();
  void Notice(std::string Text);
  // Polls the running programs, ending those past their deadline (or all, Kill), telling how
  // each ended.
  void Watch(bool KillAll);

  const TActionLimits FLimits;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  TRateLimit FRate;                                // under FLock
  std::deque<TRequest> FWaiting;                   // under FLock
  std::vector<std::string> FNotices;               // under FLock
  std::map<std::string, uint64_t> FSkippedByRule;  // since the last TakeNotices, under FLock
  uint64_t FSkipped = 0;                           // under FLock
  uint64_t FStarted = 0;                           // under FLock
  uint64_t FEnded = 0;                             // under FLock
  bool FStopping = false;                          // under FLock
  std::vector<TRunning> FRunning;                  // the supervisor's own
  std::thread FSupervisor;
};
